#include "program.hpp"

#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>

#include "io.hpp"
#include "system.hpp"

namespace seq {

Environment Environment::of_process(std::string invocation_name) {
    Environment env;
    env.process_ = true;
    env.invocation_name_ = std::move(invocation_name);
    return env;
}

Environment& Environment::set(std::string name, std::string value) {
    variables_.emplace_back(std::move(name), std::move(value));
    return *this;
}

Environment& Environment::started_as(std::string invocation_name) {
    invocation_name_ = std::move(invocation_name);
    return *this;
}

std::optional<std::string_view> Environment::get(std::string_view name) const {
    if (process_) {
        const char* value = std::getenv(std::string(name).c_str());
        return value == nullptr ? std::nullopt : std::optional<std::string_view>(value);
    }
    for (auto it = variables_.rbegin(); it != variables_.rend(); ++it)
        if (it->first == name)
            return it->second;
    return std::nullopt;
}

void Messages::warn(std::string_view text) {
    err_.put(program_);
    err_.put(": ");
    err_.put(text);
    err_.put('\n');
    err_.flush();
}

void Messages::read_error(std::string_view name, int error) {
    // The same words as when the cut falls inside a mapped window.
    if (error == input_shrank) {
        warn(sys::shrank_message.substr(2, sys::shrank_message.size() - 3));
        return;
    }
    std::string line = "read error: ";
    line.append(name).append(": ").append(sys::error_text(error));
    warn(line);
}

void Messages::write_error(int error, std::string_view name) {
    std::string line = "write error: ";
    if (!name.empty())
        line.append(name).append(": ");
    line.append(sys::error_text(error));
    warn(line);
}

void Messages::text(std::string_view text) {
    err_.put(text);
    err_.flush();
}

int finish(Streams& io, int status) {
    if (io.out.close())
        return status;
    io.err.write_error(io.out.error());
    return 1;
}

MemoryRun run_in_memory(Program run, std::string_view name, std::span<const std::string_view> args,
                        std::string_view input, const Environment& env, std::size_t chunk) {
    MemoryRun result;
    Writer out(&result.out);
    Writer err_stream(&result.err);
    Messages err(err_stream, name);
    LineReader in = LineReader::from_memory(input, chunk);
    Streams io{in, out, err};
    result.status = finish(io, run(args, env, io));
    err_stream.close();
    return result;
}

namespace {

// Takes the arguments, builds the streams and runs the program. Running out
// of memory during the run is reported here, after what the program wrote so
// far has gone out; standard output is then finished as after any run.
int run_with_streams(int argc, char** argv, const char* name, Program run, MainOptions options) {
    std::string invocation_name;
    std::vector<std::string> args = sys::start(argc, argv, invocation_name);
    std::vector<std::string_view> words(args.begin(), args.end());
    Environment env = Environment::of_process(std::move(invocation_name));

    Writer out(sys::standard_output, true, options.output_block);
    // Messages go out whole, one write each; a failure to write them has
    // nowhere left to be reported.
    Writer err_stream(sys::standard_error, false, 4096);
    Messages err(err_stream, name);
    LineReader in(sys::standard_input);
    Streams io{in, out, err};

    int status = 1;
    try {
        status = run(words, env, io);
    } catch (const std::bad_alloc&) {
        out.flush();
        report_out_of_memory();
    } catch (const std::length_error&) {
        // A string or buffer asked to grow past any size: a line too long.
        out.flush();
        report_out_of_memory();
    }
    return finish(io, status);
}

// With so little memory that the runtime cannot even make the exception that
// reports it, the runtime ends the program through std::terminate, with no
// exception active. The suite throws nothing else that could get there, so
// that too is running out of memory; anything else ends as it would have.
// The program ends at once, with no unwinding, so the files it was filling
// under temporary names go here.
std::terminate_handler default_terminate = nullptr;

[[noreturn]] void on_terminate() {
    if (!std::current_exception()) {
        report_out_of_memory();
        sys::remove_files_now();
        std::_Exit(1);
    }
    if (default_terminate != nullptr)
        default_terminate();
    std::abort();
}

} // namespace

int main(int argc, char** argv, const char* name, Program run, MainOptions options) {
    set_program_name(name);
    default_terminate = std::set_terminate(on_terminate);
    // Memory can run out before the run, while the arguments are taken and
    // the streams' buffers are made, and so before anything was written:
    // the same one line and status, never an abort.
    try {
        return run_with_streams(argc, argv, name, run, options);
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    report_out_of_memory();
    return 1;
}

} // namespace seq
