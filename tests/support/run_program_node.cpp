// Runs a built program from a test of the WebAssembly build, which is itself
// a Node process: through Node's child_process.spawnSync, with the program's
// script started by the build's launcher (cmake/node-launch), pipes or files
// for the standard streams and an environment of its own.

#include "run_program.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <emscripten.h>
#include <stdexcept>
#include <unistd.h>

#include "launcher.hpp"
#include "posix_like.hpp"

#ifndef SUITE_BIN_DIR
#error "SUITE_BIN_DIR must name the folder of the built programs"
#endif

extern char** environ;

namespace {

// Starts `argv` (UTF-8 texts) with the environment `env` ("NAME=VALUE",
// UTF-8) and waits for it to end. Standard input is the `input` bytes, or
// the file `stdin_path` opened here (its offset shared with the child, and
// read back afterwards), or /dev/null when `stdin_mode` is 1; standard
// output is a pipe, or the file `stdout_path`. `file_limit` bytes, when not
// 0, bound the files the child writes, set by a shell on the way. The
// outcome stays on the JavaScript side for the calls below.
// clang-format off
EM_JS(void, suite_spawn, (const char* const* argv, int argc, const char* const* env, int envc,
                          const char* argv0, const char* cwd, const char* input,
                          std::size_t input_size, int stdin_mode, const char* stdin_path,
                          const char* stdout_path, int stdout_append, double file_limit), {
    var fs = require('fs');
    var texts = function(list, count) {
        var out = [];
        for (var i = 0; i < count; i++)
            out.push(UTF8ToString(HEAPU32[(list >> 2) + i]));
        return out;
    };
    var command = texts(argv, argc);
    var environment = {};
    texts(env, envc).forEach(function(entry) {
        var equals = entry.indexOf('=');
        environment[entry.substring(0, equals)] = entry.substring(equals + 1);
    });
    var stdin = stdin_mode == 1 ? 'ignore' : 'pipe';
    var stdinFile = -1;
    if (stdin_path)
        stdin = stdinFile = fs.openSync(UTF8ToString(stdin_path), 'r');
    // The input reaches the child through a pipe, as from a shell: Node's
    // own are sockets, on which /dev/stdin cannot be opened. A limit on the
    // size of files is set by the same shell.
    var script = 'exec "$0" "$@"';
    if (stdin == 'pipe')
        script = 'cat | ' + script;
    if (file_limit > 0)
        script = 'ulimit -f ' + Math.ceil(file_limit / 512) + ' && ' + script;
    var shell = script != 'exec "$0" "$@"';
    if (shell)
        command = ['/bin/sh', '-c', script].concat(command);
    var stdout = 'pipe';
    if (stdout_path)
        stdout = fs.openSync(UTF8ToString(stdout_path), stdout_append ? 'a' : 'w');
    var result = require('child_process').spawnSync(command[0], command.slice(1), {
        argv0: shell ? command[0] : UTF8ToString(argv0),
        cwd: cwd ? UTF8ToString(cwd) : undefined,
        env: environment,
        input: stdin == 'pipe' ? Buffer.from(HEAPU8.subarray(input, input + input_size)) : undefined,
        stdio: [stdin, stdout, 'pipe'],
        maxBuffer: Infinity,
    });
    var outcome = {status: -1, stdinOffset: -1, out: Buffer.alloc(0), err: Buffer.alloc(0)};
    if (result.error) {
        // As a child that could not start says so, with the status of exec.
        outcome.status = 127;
        outcome.err = Buffer.from('run_program: exec: ' + result.error.message + '\n');
    } else {
        outcome.status = result.signal !== null
                             ? 128 + require('os').constants.signals[result.signal]
                             : result.status;
        if (result.stdout)
            outcome.out = result.stdout;
        outcome.err = result.stderr;
    }
    if (stdinFile >= 0) {
        // The offset of a file, told by the system layer's seek (common/
        // system_node.js); nothing that cannot seek, such as a folder under
        // WASI, has one.
        try {
            outcome.stdinOffset = suiteNode.seek(stdinFile, 0, 1);
        } catch (e) {
        }
        fs.closeSync(stdinFile);
    }
    if (typeof stdout == 'number')
        fs.closeSync(stdout);
    Module.suiteSpawned = outcome;
});

EM_JS(int, suite_spawned_status, (), { return Module.suiteSpawned.status; });
EM_JS(double, suite_spawned_stdin_offset, (), { return Module.suiteSpawned.stdinOffset; });
EM_JS(double, suite_spawned_size, (int error), {
    return (error ? Module.suiteSpawned.err : Module.suiteSpawned.out).length;
});
EM_JS(void, suite_spawned_copy, (int error, char* into), {
    HEAPU8.set(error ? Module.suiteSpawned.err : Module.suiteSpawned.out, into);
});

// Emscripten's C library makes no hard link (link() fails with EMLINK),
// though Node's files have them; a test makes its links through Node.
EM_JS(int, suite_link, (const char* from, const char* to), {
    try {
        require('fs').linkSync(UTF8ToString(from), UTF8ToString(to));
        return 0;
    } catch (e) {
        return ERRNO_CODES[e.code] || ERRNO_CODES.EIO;
    }
});
// clang-format on

std::string spawned_bytes(bool error) {
    std::string bytes(static_cast<std::size_t>(suite_spawned_size(error)), '\0');
    suite_spawned_copy(error, bytes.data());
    return bytes;
}

} // namespace

extern "C" int link(const char* from, const char* to) {
    if (int error = suite_link(from, to)) {
        errno = error;
        return -1;
    }
    return 0;
}

namespace testing_support {

std::string program_path(const std::string& name) {
    return std::string(SUITE_BIN_DIR) + "/" + name + ".js";
}

RunResult run_program(const std::string& program, const RunOptions& options) {
    // Through the launcher, the command is the launcher's, and the
    // invocation name is passed on by the launcher's own option. Anything
    // else gets its invocation name from Node, unless a shell starts it
    // (see suite_spawn), which cannot set one.
    std::vector<std::string> argv_text;
    std::string argv0 = options.argv0.empty() ? program : options.argv0;
    if (has_launcher() && built_here(program)) {
        for (const char* const* word = build::launcher; *word != nullptr; ++word)
            argv_text.emplace_back(*word);
        argv_text.emplace_back(build::launcher_argv0_option);
        argv_text.push_back(argv0);
        argv0 = argv_text.front();
    } else if (argv0 != program &&
               (options.file_limit > 0 || (!options.close_stdin && options.stdin_path.empty()))) {
        throw std::runtime_error("a program started through a shell keeps its own name");
    }
    argv_text.push_back(program);
    argv_text.insert(argv_text.end(), options.args.begin(), options.args.end());

    // This process's environment without the suite's own variables and
    // those the options set, then the options' variables.
    std::vector<std::string> env_text;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view text = *entry;
        std::string_view name = text.substr(0, text.find('='));
        bool replaced =
            name == "QUIET_RANGEPICK" || name == "TALLYUP_LABEL" || name == "TALLYUP_START_NUMBER";
        for (const auto& [set_name, value] : options.env)
            replaced = replaced || name == set_name;
        if (!replaced)
            env_text.emplace_back(text);
    }
    for (const auto& [name, value] : options.env)
        env_text.push_back(name + "=" + value);
    // A limit on the program's memory reaches it through the launcher.
    if (options.memory_limit > 0)
        env_text.push_back("SEQUENCE_SUITE_MEMORY_LIMIT=" + std::to_string(options.memory_limit));

    auto pointers = [](const std::vector<std::string>& texts) {
        std::vector<const char*> list;
        for (const auto& text : texts)
            list.push_back(text.c_str());
        return list;
    };
    std::vector<const char*> argv = pointers(argv_text);
    std::vector<const char*> env = pointers(env_text);
    int stdin_mode = options.close_stdin ? 1 : 0;
    suite_spawn(argv.data(), static_cast<int>(argv.size()), env.data(),
                static_cast<int>(env.size()), argv0.c_str(),
                options.cwd.empty() ? nullptr : options.cwd.c_str(), options.input.data(),
                options.input.size(), stdin_mode,
                options.stdin_path.empty() ? nullptr : options.stdin_path.c_str(),
                options.stdout_path.empty() ? nullptr : options.stdout_path.c_str(),
                options.stdout_append, static_cast<double>(options.file_limit));

    RunResult result;
    result.status = suite_spawned_status();
    result.out = spawned_bytes(false);
    result.err = spawned_bytes(true);
    result.stdin_offset = static_cast<long long>(suite_spawned_stdin_offset());
    return result;
}

// The limit reaches the program through the environment (see
// common/system_node.js), and bounds how far its memory grows.
Need memory_limit() {
    return {};
}

Need memory_limit_while_setting_up() {
    return {false, "a WebAssembly program starts with 16 MiB of memory of its own, more than it "
                   "sets up in: a limit bounds only how far that memory grows"};
}

Need own_signal_handling() {
    return {false, "Node takes a signal on its event loop, which a running program never gives "
                   "back to: the program cannot handle it itself, and ends as the signal's default "
                   "ends it"};
}

} // namespace testing_support
