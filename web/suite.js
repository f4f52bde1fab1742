// window.sequenceSuite: the programs of the suite, run in a worker.
//
//   sequenceSuite.run({program, argv0, args, env, stdin, files})
//     -> Promise of {status, stdout, stderr, files, changed}
//
// program  one of sequenceSuite.programs
// argv0    the name it is started under (default: program); a name that
//          holds "rmpic" makes callmorph remove pictures, as at a prompt
// args     its arguments, strings
// env      its whole environment, name to string; nothing else is set
// stdin    its standard input, a Uint8Array (default: empty)
// files    the files of its working folder, relative path (sub-folders
//          allowed) to Uint8Array, as an object or a Map
// and two limits: timeLimit (milliseconds, default 10 minutes) and
// memoryLimit (bytes, default 1 GiB).
//
// The result's stdout and stderr are the exact bytes written; its files are
// every regular file of the working folder after the run, inputs included;
// changed lists the paths of those that the run made or whose bytes it
// changed. Every run starts from nothing: a fresh instance of the module, its
// own files and environment. Runs wait their turn in a queue. A run that
// needs more memory than its limit gives "PROGRAM: out of memory", from the
// program itself, as at a prompt. A run that does not end within its time
// limit is stopped (the worker is replaced) and gives status 1 and
// "PROGRAM: stopped after N seconds"; one that the browser stops gives status
// 1 and "PROGRAM: stopped: the browser ran out of memory", or "PROGRAM:
// stopped by an internal error: TEXT", after whatever the program wrote.
'use strict';

(function () {
  const PROGRAMS = Object.freeze([
    'rangepick',
    'callmorph',
    'tallyup',
    'pagemark',
    'chainup',
    'probelist',
    'twocol',
    'tailclip',
  ]);
  const DEFAULT_TIME_LIMIT = 10 * 60 * 1000;
  const DEFAULT_MEMORY_LIMIT = 1024 * 1024 * 1024;
  // The most memory the module is built to use.
  const LARGEST_MEMORY_LIMIT = 2 * 1024 * 1024 * 1024;

  const workerSource = document.getElementById('worker-source').textContent;
  const workerAddress = URL.createObjectURL(new Blob([workerSource], {type: 'text/javascript'}));

  const queue = [];
  let current = null;
  let worker = null;
  let nextId = 1;
  let markReady;
  let markFailed;
  // Resolves, with the time since the page began to open, once the programs
  // are compiled and ready to run.
  const ready = new Promise((resolve, reject) => {
    markReady = resolve;
    markFailed = reject;
  });

  function checkRequest(request) {
    if (request === null || typeof request !== 'object') throw new TypeError('run() takes an object');
    const {program} = request;
    if (!PROGRAMS.includes(program))
      throw new TypeError('program must be one of ' + PROGRAMS.join(', ') + ': ' + program);
    const argv0 = request.argv0 === undefined ? program : request.argv0;
    if (typeof argv0 !== 'string') throw new TypeError('argv0 must be a string');
    const args = request.args === undefined ? [] : request.args;
    if (!Array.isArray(args) || !args.every((arg) => typeof arg === 'string'))
      throw new TypeError('args must be an array of strings');
    const env = {};
    for (const [name, value] of Object.entries(request.env || {})) {
      if (name === '' || name.includes('=') || typeof value !== 'string')
        throw new TypeError('env maps names without "=" to strings: ' + name);
      env[name] = value;
    }
    const stdin = request.stdin === undefined ? new Uint8Array(0) : request.stdin;
    if (!(stdin instanceof Uint8Array)) throw new TypeError('stdin must be a Uint8Array');
    const files = {};
    const given = request.files instanceof Map ? request.files : Object.entries(request.files || {});
    for (const [path, bytes] of given) {
      if (!isRelativePath(path)) throw new TypeError('files take relative paths: ' + path);
      if (!(bytes instanceof Uint8Array)) throw new TypeError('a file must be a Uint8Array: ' + path);
      files[path] = bytes;
    }
    const timeLimit = request.timeLimit === undefined ? DEFAULT_TIME_LIMIT : request.timeLimit;
    if (!(timeLimit > 0)) throw new TypeError('timeLimit must be a positive number of milliseconds');
    const memoryLimit = request.memoryLimit === undefined ? DEFAULT_MEMORY_LIMIT : request.memoryLimit;
    if (!(memoryLimit > 0) || memoryLimit > LARGEST_MEMORY_LIMIT)
      throw new TypeError('memoryLimit must be a number of bytes up to 2 GiB');
    return {program, argv0, args, env, stdin, files, timeLimit, memoryLimit};
  }

  // A path below the working folder: names separated by "/", none of them
  // empty, "." or "..".
  function isRelativePath(path) {
    return (
      typeof path === 'string' &&
      path !== '' &&
      !path.includes('\0') &&
      path.split('/').every((name) => name !== '' && name !== '.' && name !== '..')
    );
  }

  // Why the browser, not the program, ended a run, from the error it gave.
  // These words are the page's own: a program that runs out of memory says
  // so itself.
  function stopReason(error) {
    return /memory|allocation/i.test(error)
      ? 'stopped: the browser ran out of memory'
      : 'stopped by an internal error: ' + error;
  }

  function messageLine(program, reason) {
    return new TextEncoder().encode(program + ': ' + reason + '\n');
  }

  function failedResult(program, reason) {
    return {status: 1, stdout: new Uint8Array(0), stderr: messageLine(program, reason), files: {}, changed: []};
  }

  // A worker compiles the module as it starts; requests sent meanwhile wait
  // in its queue.
  function startWorker() {
    worker = new Worker(workerAddress, {name: 'sequence-suite'});
    worker.onmessage = (event) => {
      const message = event.data;
      if (message.ready === true) markReady(performance.now());
      else if (message.ready === false) markFailed(new Error('the programs cannot start: ' + message.error));
      else if (current && message.id === current.id) finishCurrent(message);
    };
    // The worker itself failed (it ran out of memory, say): the run in hand
    // ends with a message, and a new worker takes the next one.
    worker.onerror = (event) => {
      event.preventDefault();
      const text = String(event.message || 'the worker stopped');
      if (!current) {
        markFailed(new Error('the programs cannot start: ' + text));
        return;
      }
      stopCurrent(stopReason(text));
    };
  }

  function finishCurrent(message) {
    const run = current;
    clearTimeout(run.timer);
    current = null;
    let {status, stderr} = message;
    if (message.stopped !== undefined) {
      const line = messageLine(run.request.program, stopReason(message.stopped));
      const written = stderr;
      stderr = new Uint8Array(written.length + line.length);
      stderr.set(written);
      stderr.set(line, written.length);
      status = 1;
    }
    run.resolve({status, stdout: message.stdout, stderr, files: message.files, changed: message.changed});
    startNext();
  }

  // The only way to end a run that does not end by itself is to end its
  // worker; the next run gets a new one.
  function stopCurrent(reason) {
    const run = current;
    clearTimeout(run.timer);
    current = null;
    worker.terminate();
    startWorker();
    run.resolve(failedResult(run.request.program, reason));
    startNext();
  }

  function startNext() {
    if (current || queue.length === 0) return;
    current = queue.shift();
    const {request} = current;
    const seconds = Math.round(request.timeLimit / 100) / 10;
    current.timer = setTimeout(() => stopCurrent('stopped after ' + seconds + ' seconds'), request.timeLimit);
    worker.postMessage({
      id: current.id,
      program: request.program,
      argv0: request.argv0,
      args: request.args,
      env: request.env,
      stdin: request.stdin,
      files: request.files,
      memoryLimit: request.memoryLimit,
    });
  }

  function run(request) {
    let checked;
    try {
      checked = checkRequest(request);
    } catch (error) {
      return Promise.reject(error);
    }
    return new Promise((resolve) => {
      queue.push({id: nextId++, request: checked, resolve});
      startNext();
    });
  }

  startWorker();

  window.sequenceSuite = Object.freeze({programs: PROGRAMS, run, ready});
})();
