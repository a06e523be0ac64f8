// Stands in for yt-dlp in tests. It reads what to do from "fake-yt-dlp.json" beside itself:
//   {"runs": [{"match": "/about", "stdout": "...", "stdoutFile": "...", "stderr": "...",
//              "lineDelayMs": 0, "exitCode": 0, "hang": false}, ...]}
// The first run whose "match" is part of an argument (or that has no "match") is played:
// standard output line by line (from "stdout", then the raw bytes of "stdoutFile"), the error
// text, then the exit code, or a wait for a signal when "hang" is set. Every start is appended
// to "fake-yt-dlp.calls" beside itself as one JSON line with its pid, folder and arguments.
// A download is played with "writeFile": the bytes of that file are copied to the path after
// "-o", "chunkBytes" at a time (64 KiB by default) with "chunkDelayMs" between chunks, and only
// the first "stopAfterBytes" when that is given (a download dying half way).
#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

void recordCall(const fs::path& folder, const std::vector<std::string>& arguments) {
    const Json call = {
        {"pid", getpid()}, {"cwd", fs::current_path().string()}, {"args", arguments}};
    std::ofstream(folder / "fake-yt-dlp.calls", std::ios::app) << call.dump() << '\n';
}

Json chooseRun(const fs::path& folder, const std::vector<std::string>& arguments) {
    std::ifstream file(folder / "fake-yt-dlp.json");
    if (!file) {
        return Json::object();
    }
    const Json script = Json::parse(file);
    for (const Json& run : script.value("runs", Json::array())) {
        if (!run.contains("match")) {
            return run;
        }
        const std::string match = run["match"].get<std::string>();
        for (const std::string& argument : arguments) {
            if (argument.find(match) != std::string::npos) {
                return run;
            }
        }
    }
    return Json::object();
}

void printLines(const std::string& text, int delayMilliseconds) {
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::cout << line << '\n' << std::flush;
        if (delayMilliseconds > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delayMilliseconds));
        }
    }
}

std::string outputPath(const std::vector<std::string>& arguments) {
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-o") {
            return arguments[i + 1];
        }
    }
    return {};
}

void writeAtPace(const Json& run, const std::string& destination) {
    std::ifstream source(run["writeFile"].get<std::string>(), std::ios::binary);
    std::ofstream target(destination, std::ios::binary | std::ios::trunc);
    const auto chunkBytes = run.value("chunkBytes", std::size_t(64 * 1024));
    const int delay = run.value("chunkDelayMs", 0);
    auto remaining = run.value("stopAfterBytes", std::numeric_limits<std::size_t>::max());
    std::vector<char> chunk(chunkBytes);
    while (remaining > 0 && source) {
        source.read(chunk.data(), std::streamsize(std::min(chunkBytes, remaining)));
        const auto got = std::size_t(source.gcount());
        if (got == 0) {
            break;
        }
        target.write(chunk.data(), std::streamsize(got));
        target.flush();
        remaining -= got;
        std::cout << "[download] " << got << " octets\n" << std::flush;
        if (delay > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        }
    }
}

} // namespace

int main(int argc, char* argv[]) {
    const fs::path folder = fs::absolute(argv[0]).parent_path();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    recordCall(folder, arguments);
    const Json run = chooseRun(folder, arguments);

    if (run.contains("writeFile")) {
        writeAtPace(run, outputPath(arguments));
    }
    printLines(run.value("stdout", ""), run.value("lineDelayMs", 0));
    if (run.contains("stdoutFile")) {
        std::ifstream raw(run["stdoutFile"].get<std::string>(), std::ios::binary);
        std::cout << raw.rdbuf() << std::flush;
    }
    std::cerr << run.value("stderr", "") << std::flush;
    if (run.value("hang", false)) {
        for (;;) {
            pause();
        }
    }
    return run.value("exitCode", 0);
}
