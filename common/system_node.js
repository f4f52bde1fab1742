// The system under the programs and tests of the WebAssembly build, where
// they run in Node as processes on the real file system (Emscripten's
// NODERAWFS). The system layer in C++ is system_posix.cpp in its portable
// form: its calls reach Emscripten's C library, whose files are Node's. This
// library makes those files behave as a POSIX system's do where NODERAWFS
// does not, and gives the process its environment and invocation name:
//
// - The standard streams are the process's own descriptors, described by
//   fstat as what they are. A regular file there is read and written at its
//   real offset, which it shares with the other programs of a script, and
//   seeks move that offset (through Node's WASI, the one way Node offers to
//   seek a descriptor). Anything else refuses to seek, as a pipe does.
// - fstat describes the open file itself, not whatever its path names now
//   (a temporary file is unlinked at once; a file may be replaced).
// - A file that is not a regular file (a pipe, /dev/stdin, a device) is
//   read and written in order, never at an offset, and refuses to seek.
// - Nothing is mapped: Emscripten's mapping is a copy, which would not
//   notice a file cut short under it; the reader reads instead.
// - Writing to a pipe whose reader has gone ends the process by SIGPIPE, as
//   the default disposition does on a POSIX system. Node gives a program no
//   way to learn whether its parent ignored SIGPIPE, so it always ends.
// - A descriptor in non-blocking mode (another program's doing) is waited
//   for, instead of failing with EAGAIN. A pipe inside the process (pipe())
//   ends once its write end is closed, instead of failing with EAGAIN.
// - The environment is Node's process.env, whole, each value as its UTF-8
//   bytes; the invocation name is the process title when the launcher set
//   it (cmake/node-launch --argv0), else the script's path.
// - SEQUENCE_SUITE_MEMORY_LIMIT in the environment limits the memory the
//   program may take, as a limit on its address space does natively.

var SuiteNodeLibrary = {
  $suiteNode__deps: ['$FS', '$ERRNO_CODES', '$ENV'],
  $suiteNode__postset: '__ATPRERUN__.push(function() { suiteNode.install(); });',
  $suiteNode: {
    install: function() {
      suiteNode.adoptEnvironment();
      if (process.execArgv.some(function(arg) { return /^--title(=|$)/.test(arg); }))
        thisProgram = process.title;

      FS.createStandardStreams = function() {
        var tty = require('tty');
        for (var fd = 0; fd < 3; fd++) {
          var stat = fs.fstatSync(fd);
          FS.streams[fd] = {
            fd: fd, nfd: fd, path: '', position: 0,
            flags: fd == 0 ? {{{ cDefine('O_RDONLY') }}} : {{{ cDefine('O_WRONLY') }}},
            tty: tty.isatty(fd), seekable: false, standard: true,
            canSeek: stat.isFile() || stat.isBlockDevice(),
          };
        }
      };

      var open = FS.open;
      FS.open = function(path, flags, mode, fd_start, fd_end) {
        var stream = open.apply(this, arguments);
        if (!stream.stream_ops) {
          var stat = fs.fstatSync(stream.nfd);
          stream.seekable = !(stat.isFIFO() || stat.isCharacterDevice() || stat.isSocket());
        }
        return stream;
      };

      var llseek = FS.llseek;
      FS.llseek = function(stream, offset, whence) {
        if (stream.standard) {
          if (!stream.canSeek)
            throw new FS.ErrnoError({{{ cDefine('ESPIPE') }}});
          return stream.position = suiteNode.seek(stream.nfd, offset, whence);
        }
        if (!stream.stream_ops && !stream.seekable)
          throw new FS.ErrnoError({{{ cDefine('ESPIPE') }}});
        return llseek.apply(this, arguments);
      };

      // Emscripten's files of Node close a pipe inside the process without
      // telling the pipe, whose reader would then never see its end.
      var close = FS.close;
      FS.close = function(stream) {
        return (stream.stream_ops ? VFS.close : close).apply(this, arguments);
      };

      var read = FS.read;
      FS.read = function(stream, buffer, offset, length, position) {
        var args = arguments;
        if (!stream.stream_ops)
          return suiteNode.retry(function() { return read.apply(this, args); });
        try {
          return read.apply(this, args);
        } catch (e) {
          // A pipe inside the process says EAGAIN when it is empty, even
          // once its write end has been closed: then it has ended.
          var pipe = stream.node && stream.node.pipe;
          if (pipe && e instanceof FS.ErrnoError && e.errno == {{{ cDefine('EAGAIN') }}} &&
              pipe.refcnt < 2)
            return 0;
          throw e;
        }
      };

      var write = FS.write;
      FS.write = function(stream, buffer, offset, length, position) {
        var args = arguments;
        try {
          return suiteNode.retry(function() { return write.apply(this, args); });
        } catch (e) {
          if (e instanceof FS.ErrnoError && e.errno == {{{ cDefine('EPIPE') }}})
            suiteNode.endByClosedPipe();
          throw e;
        }
      };

      var mmap = FS.mmap;
      FS.mmap = function(stream) {
        if (!stream.stream_ops)
          throw new FS.ErrnoError({{{ cDefine('ENODEV') }}});
        return mmap.apply(this, arguments);
      };
    },

    // The variables as the C library reads them: ENV's values are copied
    // byte for byte (one character per byte), and Emscripten's defaults
    // (USER, HOME, PATH, ...) are left out unless Node has them too.
    // SEQUENCE_SUITE_MEMORY_LIMIT is taken out: it is a limit on the
    // program's memory in bytes, which Node cannot have set on itself as
    // a limit on its address space (it reserves far more than it uses).
    adoptEnvironment: function() {
      var bytes = function(text) { return Buffer.from(text, 'utf8').toString('latin1'); };
      ['USER', 'LOGNAME', 'PATH', 'PWD', 'HOME', 'LANG', '_'].forEach(function(name) {
        ENV[name] = undefined;
      });
      for (var name in process.env) {
        if (name == 'SEQUENCE_SUITE_MEMORY_LIMIT')
          suiteNode.memoryLimit = Number(process.env[name]) || 0;
        else
          ENV[bytes(name)] = bytes(process.env[name]);
      }
    },
    memoryLimit: 0, // bytes; 0 for none

    // Runs a read or a write, waiting while the descriptor would block.
    retry: function(call) {
      for (;;) {
        try {
          return call();
        } catch (e) {
          if (!(e instanceof FS.ErrnoError) || e.errno != {{{ cDefine('EAGAIN') }}})
            throw e;
          Atomics.wait(new Int32Array(new SharedArrayBuffer(4)), 0, 0, 1);
        }
      }
    },

    // Ends the process as SIGPIPE's default disposition does. Node ignores
    // SIGPIPE; once a listener for it has come and gone, the signal has its
    // default again.
    endByClosedPipe: function() {
      var listener = function() {};
      process.on('SIGPIPE', listener);
      process.off('SIGPIPE', listener);
      process.kill(process.pid, 'SIGPIPE');
      // Where the signal did not end the process, the status a shell shows
      // for a program ended by SIGPIPE.
      process.exit(128 + 13);
    },

    // Moves the real offset of one of Node's descriptors and returns the
    // new offset. Node's WASI is the one way Node offers to seek: a WASI
    // instance whose descriptor 0 is the descriptor does it.
    seek: function(fd, offset, whence) {
      var wasi = suiteNode.wasi[fd];
      if (!wasi) {
        // Node warns on standard error that WASI is experimental; the
        // program's standard error is not the place for it.
        var warn = process.emitWarning;
        process.emitWarning = function() {};
        try {
          var WASI = require('wasi').WASI;
          var options = {version: 'preview1', stdin: fd, returnOnExit: true};
          try {
            var instance = new WASI(options);
          } catch (e) {
            // A Node older than 20 knows no version, and has only this one.
            delete options.version;
            instance = new WASI(options);
          }
        } finally {
          process.emitWarning = warn;
        }
        // WASI reads and writes its results in a module's memory: the
        // smallest module that has one.
        // (module (memory (export "memory") 1) (func (export "_initialize")))
        var bytes = new Uint8Array([
          0, 97, 115, 109, 1, 0, 0, 0, 1, 4, 1, 96, 0, 0, 3, 2, 1, 0, 5, 3, 1, 0, 1, 7, 24, 2, 6,
          109, 101, 109, 111, 114, 121, 2, 0, 11, 95, 105, 110, 105, 116, 105, 97, 108, 105, 122,
          101, 0, 0, 10, 4, 1, 2, 0, 11]);
        var module = new WebAssembly.Instance(new WebAssembly.Module(bytes), {});
        instance.initialize(module);
        wasi = suiteNode.wasi[fd] = {calls: instance.wasiImport, memory: module.exports.memory};
      }
      // Emscripten's errno values are WASI's, and so are the whence values.
      var error = wasi.calls.fd_seek(0, BigInt(offset), whence, 0);
      if (error != 0)
        throw new FS.ErrnoError(error);
      return Number(new DataView(wasi.memory.buffer).getBigUint64(0, true));
    },
    wasi: {},
  },

  // The memory may grow up to the limit set, if any.
  emscripten_get_heap_max__deps: ['$suiteNode'],
  emscripten_get_heap_max: function() {
    var most = {{{ Math.min(MAXIMUM_MEMORY, FOUR_GB - WASM_PAGE_SIZE) }}};
    return suiteNode.memoryLimit > 0 ? Math.min(most, suiteNode.memoryLimit) : most;
  },

  // fstat of the open file itself.
  __syscall_fstat64__deps: ['$SYSCALLS', '$suiteNode'],
  __syscall_fstat64: function(fd, buf) {
    var stream = SYSCALLS.getStreamFromFD(fd);
    if (stream.stream_ops || stream.nfd === undefined)
      return SYSCALLS.doStat(FS.stat, stream.path, buf);
    var stat;
    try {
      stat = fs.fstatSync(stream.nfd);
    } catch (e) {
      throw e.code ? new FS.ErrnoError(ERRNO_CODES[e.code]) : e;
    }
    return SYSCALLS.doStat(function() { return stat; }, stream.path, buf);
  },
};

wrapSyscallFunction('__syscall_fstat64', SuiteNodeLibrary, false);
mergeInto(LibraryManager.library, SuiteNodeLibrary);
// Whatever the program calls, it runs on Node's files, and with them on
// this library.
LibraryManager.library.$NODERAWFS__deps.push('$suiteNode');
