// The worker: runs one program of the suite at a time, off the page's main
// thread. Files and standard input come in as bytes; the exit status,
// standard output and error, and every file of the working folder go back
// as bytes, with the names of the files the run made or changed. It knows
// nothing of the screen.
//
// The page builds this worker from createSuiteModule (the module's factory,
// placed before this script) and this script.
//
// Message in:  {id, program, argv0, args, env, stdin, files, memoryLimit}
// Message out: {ready: true} once the module is compiled, then for each run
//              {id, status, stdout, stderr, files, changed}, and `stopped`,
//              the error's text, when the runtime stopped the program
//              (status is then null).
'use strict';

// Where a run's files live; the program starts there.
const WORKING_FOLDER = '/work';
const PAGE_BYTES = 65536;
// The module asks for 16 MiB of memory to start with.
const FIRST_PAGES = 256;
// The device numbers of the standard streams (a major number that the
// runtime's own devices leave free), and how each is opened.
const STREAM_MAJOR = 240;
const READ_ONLY = 0;
const WRITE_ONLY = 1;

// The module's compiled code, kept for every instance of this worker.
const compiled = {};

// Bytes written by a program, kept in a buffer that doubles as it fills.
class ByteSink {
  constructor() {
    this.bytes = new Uint8Array(65536);
    this.length = 0;
  }
  append(chunk) {
    const needed = this.length + chunk.length;
    if (needed > this.bytes.length) {
      let size = this.bytes.length * 2;
      while (size < needed) size *= 2;
      const larger = new Uint8Array(size);
      larger.set(this.bytes.subarray(0, this.length));
      this.bytes = larger;
    }
    this.bytes.set(chunk, this.length);
    this.length = needed;
  }
  take() {
    return this.bytes.slice(0, this.length);
  }
}

// A slice of the module's memory, as bytes; the runtime hands its devices
// the memory as signed bytes.
function memoryBytes(heap, offset, length) {
  return new Uint8Array(heap.buffer, heap.byteOffset + offset, length);
}

// Standard input, output and error as devices of the module's file system,
// opened as descriptors 0, 1 and 2 before the runtime would open its own.
// Each read or write moves a whole slice of bytes, as a pipe does; like a
// pipe, none of them can seek.
function openStandardStreams(FS, stdin, stdout, stderr) {
  let position = 0;
  const streams = [
    {
      path: '/dev/stdin',
      flags: READ_ONLY,
      read(stream, heap, offset, length) {
        const count = Math.min(length, stdin.length - position);
        memoryBytes(heap, offset, count).set(stdin.subarray(position, position + count));
        position += count;
        return count;
      },
    },
    {
      path: '/dev/stdout',
      flags: WRITE_ONLY,
      write(stream, heap, offset, length) {
        stdout.append(memoryBytes(heap, offset, length));
        return length;
      },
    },
    {
      path: '/dev/stderr',
      flags: WRITE_ONLY,
      write(stream, heap, offset, length) {
        stderr.append(memoryBytes(heap, offset, length));
        return length;
      },
    },
  ];
  streams.forEach(({path, read, write}, minor) => {
    const device = FS.makedev(STREAM_MAJOR, minor);
    FS.registerDevice(device, {
      open: (stream) => {
        stream.seekable = false;
      },
      read,
      write,
    });
    FS.mkdev(path, device);
  });
  for (const {path, flags} of streams) FS.open(path, flags);
  // The streams are open: the runtime keeps from opening its own.
  FS.init.initialized = true;
}

// The files of a folder and its sub-folders, by path relative to it.
function collectFiles(FS, folder, prefix, files) {
  for (const name of FS.readdir(folder)) {
    if (name === '.' || name === '..') continue;
    const path = folder + '/' + name;
    const mode = FS.stat(path).mode;
    if (FS.isDir(mode)) collectFiles(FS, path, prefix + name + '/', files);
    else if (FS.isFile(mode)) files[prefix + name] = FS.readFile(path);
  }
  return files;
}

function placeFiles(FS, files) {
  FS.mkdir(WORKING_FOLDER);
  for (const [path, bytes] of Object.entries(files)) {
    const slash = path.lastIndexOf('/');
    if (slash > 0) FS.mkdirTree(WORKING_FOLDER + '/' + path.slice(0, slash));
    FS.writeFile(WORKING_FOLDER + '/' + path, bytes);
  }
  FS.chdir(WORKING_FOLDER);
}

// Whether two files hold the same bytes; four at a time where both allow it.
function sameBytes(a, b) {
  if (a.length !== b.length) return false;
  let from = 0;
  if (a.byteOffset % 4 === 0 && b.byteOffset % 4 === 0) {
    const words = a.length >>> 2;
    const wordsOfA = new Uint32Array(a.buffer, a.byteOffset, words);
    const wordsOfB = new Uint32Array(b.buffer, b.byteOffset, words);
    for (let i = 0; i < words; i++) if (wordsOfA[i] !== wordsOfB[i]) return false;
    from = words * 4;
  }
  for (let i = from; i < a.length; i++) if (a[i] !== b[i]) return false;
  return true;
}

// The files a run made, or whose bytes it changed.
function changedFiles(before, after) {
  return Object.keys(after).filter((path) => !(path in before) || !sameBytes(before[path], after[path]));
}

async function runProgram(request) {
  const stdout = new ByteSink();
  const stderr = new ByteSink();
  let status = null;
  let stopped;
  let module = null;
  const maximumPages = Math.max(FIRST_PAGES, Math.floor(request.memoryLimit / PAGE_BYTES));
  try {
    module = await createSuiteModule({
      suiteCompiled: compiled,
      suiteEnvironment: request.env,
      wasmMemory: new WebAssembly.Memory({initial: FIRST_PAGES, maximum: maximumPages}),
      thisProgram: request.argv0,
      // The runtime's own notes go to the console, never into a stream.
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      preRun: [
        (instance) => {
          openStandardStreams(instance.FS, request.stdin, stdout, stderr);
          placeFiles(instance.FS, request.files);
        },
      ],
      onExit: (code) => {
        status = code;
      },
    });
    const returned = module.callMain([request.program, ...request.args]);
    if (status === null) status = returned;
  } catch (error) {
    // The runtime, not the program, ended the run: the page words it.
    stopped = String(error);
    status = null;
  }
  let files = {};
  if (module) {
    try {
      files = collectFiles(module.FS, WORKING_FOLDER, '', {});
    } catch (error) {
      // A folder the run could not set up holds nothing to give back.
    }
  }
  const changed = changedFiles(request.files, files);
  const result = {status, stdout: stdout.take(), stderr: stderr.take(), files, changed};
  if (stopped !== undefined) result.stopped = stopped;
  return result;
}

// Runs come one at a time: the page waits for each answer before it sends
// the next request.
onmessage = async (event) => {
  const request = event.data;
  const result = await runProgram(request);
  result.id = request.id;
  const transfer = [result.stdout.buffer, result.stderr.buffer];
  for (const bytes of Object.values(result.files)) transfer.push(bytes.buffer);
  postMessage(result, transfer);
};

// Compiling the module once, at the start, makes the first run as quick as
// the others and tells the page that the programs are ready.
createSuiteModule({
  suiteCompiled: compiled,
  print: () => {},
  printErr: (text) => console.warn(text),
}).then(
  () => postMessage({ready: true}),
  (error) => postMessage({ready: false, error: String(error)})
);
