// The worker: runs one program of the suite at a time, off the page's main
// thread. Files and standard input come in as bytes; the exit status,
// standard output and error, and every file of the working folder go back
// as bytes. It knows nothing of the screen.
//
// The page builds this worker from createSuiteModule (the module's factory,
// placed before this script) and this script.
//
// Message in:  {id, program, argv0, args, env, stdin, files, memoryLimit}
// Message out: {ready: true} once the module is compiled, then for each run
//              {id, status, stdout, stderr, files}.
'use strict';

// Where a run's files live; the program starts there.
const WORKING_FOLDER = '/work';
const PAGE_BYTES = 65536;
// The module asks for 16 MiB of memory to start with.
const FIRST_PAGES = 256;

// The module's compiled code, kept for every instance of this worker.
const compiled = {};

// Bytes written one at a time, kept in a buffer that doubles as it fills.
class ByteSink {
  constructor() {
    this.bytes = new Uint8Array(4096);
    this.length = 0;
  }
  push(byte) {
    if (this.length === this.bytes.length) {
      const larger = new Uint8Array(this.bytes.length * 2);
      larger.set(this.bytes);
      this.bytes = larger;
    }
    this.bytes[this.length++] = byte;
  }
  take() {
    return this.bytes.slice(0, this.length);
  }
}

function encodeText(text) {
  return new TextEncoder().encode(text);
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

// An error of the runtime rather than of the program: running out of memory
// reads as the programs' own message does; anything else is named.
function failureMessage(program, error) {
  const text = String((error && error.message) || error);
  if (error instanceof RangeError || /out of memory|allocation failed|enlarge memory/i.test(text))
    return program + ': out of memory\n';
  return program + ': stopped by an internal error: ' + text + '\n';
}

async function runProgram(request) {
  const stdout = new ByteSink();
  const stderr = new ByteSink();
  const stdin = request.stdin;
  let position = 0;
  let status = null;
  let module = null;
  const maximumPages = Math.max(FIRST_PAGES, Math.floor(request.memoryLimit / PAGE_BYTES));
  try {
    module = await createSuiteModule({
      suiteCompiled: compiled,
      suiteEnvironment: request.env,
      wasmMemory: new WebAssembly.Memory({initial: FIRST_PAGES, maximum: maximumPages}),
      thisProgram: request.argv0,
      stdin: () => (position < stdin.length ? stdin[position++] : null),
      stdout: (byte) => stdout.push(byte & 255),
      stderr: (byte) => stderr.push(byte & 255),
      // The runtime's own notes go to the console, never into a stream.
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      preRun: [(instance) => placeFiles(instance.FS, request.files)],
      onExit: (code) => {
        status = code;
      },
    });
    const returned = module.callMain([request.program, ...request.args]);
    if (status === null) status = returned;
  } catch (error) {
    const message = encodeText(failureMessage(request.program, error));
    for (const byte of message) stderr.push(byte);
    status = 1;
  }
  let files = {};
  if (module) {
    try {
      files = collectFiles(module.FS, WORKING_FOLDER, '', {});
    } catch (error) {
      // A folder the run could not set up holds nothing to give back.
    }
  }
  return {status, stdout: stdout.take(), stderr: stderr.take(), files};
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
