// Set-up of every instance of the suite's module, run inside the module's
// own scope before its runtime starts. The worker hands each instance:
//   suiteEnvironment  the whole environment of the run (name to value);
//   suiteCompiled     an object shared by the worker's instances, in which
//                     the WebAssembly, once compiled, is kept.

// The runtime would set USER, LOGNAME, PATH, PWD, HOME, LANG and _ of its
// own accord; a run sees exactly the variables it was given, and no others.
// The Node build clears the same names in common/system_node.js, a library
// of its runtime; this set-up is a script put before the module instead, so
// each names them.
Module['preRun'] = [].concat(Module['preRun'] || []);
Module['preRun'].unshift(function () {
  ['USER', 'LOGNAME', 'PATH', 'PWD', 'HOME', 'LANG', '_'].forEach(function (name) {
    ENV[name] = undefined;
  });
  var given = Module['suiteEnvironment'] || {};
  Object.keys(given).forEach(function (name) {
    ENV[name] = given[name];
  });
});

// The WebAssembly travels inside this script; it is decoded and compiled on
// the first run of a worker, and every later run only instantiates it, with
// fresh memory. This also keeps the runtime from fetching the embedded
// binary as a data: address, which the page's policy forbids.
if (Module['suiteCompiled'] && typeof tryParseAsDataURI == 'function') {
  Module['instantiateWasm'] = function (imports, receive) {
    var compiled = Module['suiteCompiled'];
    if (!compiled.module)
      compiled.module = WebAssembly.compile(tryParseAsDataURI(wasmBinaryFile));
    compiled.module
      .then(function (module) {
        return WebAssembly.instantiate(module, imports);
      })
      .then(receive, abort);
    return {};
  };
}
