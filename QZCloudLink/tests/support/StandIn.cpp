/*
 * Runs a Python service as a child process and talks to it over HTTPS. The constructor writes the
 * certificate files, starts the script with their paths and waits for it to report its ports,
 * which url() and the control calls need. leakedSecrets then checks text against the secrets
 * listed in the reported state.
 */
#include "support/StandIn.h"

#include <Platform/URLLoader.h>

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace QZCloudLinkTests {

TestSupport::TestCertificates::IssuedCertificate StandIn::defaultCertificate()
{
    return { TestSupport::TestCertificates::serverCertificatePEM(), TestSupport::TestCertificates::serverKeyPEM() };
}

StandIn::StandIn(const std::string& script, TestSupport::TestCertificates::IssuedCertificate certificate, std::vector<std::string> extraArguments)
{
    auto certificateFile = folder_.write("server.pem", certificate.certificatePEM);
    auto keyFile = folder_.write("server.key", certificate.keyPEM);
    std::vector<std::string> arguments { "/usr/bin/python3", std::string(ZELVO_SOURCE_DIR) + "/QZCloudLink/tests/standins/" + script,
        certificateFile.string(), keyFile.string() };
    arguments.insert(arguments.end(), extraArguments.begin(), extraArguments.end());
    int toChild[2], fromChild[2];
    if (pipe(toChild) != 0 || pipe(fromChild) != 0)
        throw std::runtime_error("stand-in: cannot make pipes");
    pid_ = fork();
    if (pid_ == 0) {
        dup2(toChild[0], 0);
        dup2(fromChild[1], 1);
        close(toChild[1]);
        close(fromChild[0]);
        // The pointers borrow from `arguments`, which stays alive and unchanged until execv; the
        // array must end in a null pointer.
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers and unflushed stdio buffers
        // that fork copied from the parent.
        _exit(127);
    }
    close(toChild[0]);
    // While the parent held this write end, a child that died early would leave the read below
    // waiting instead of giving end of file.
    close(fromChild[1]);
    input_ = toChild[1];
    FILE* output = fdopen(fromChild[0], "r");
    char line[96] = {};
    // Blocks until the child's first line: "PORT 5001 5002" sets port_ to 5001 and realtimePort_
    // to 5002, and a line with one number is refused.
    if (!output || !fgets(line, sizeof line, output) || std::sscanf(line, "PORT %d %d", &port_, &realtimePort_) != 2)
        throw std::runtime_error("stand-in " + script + " did not start (is /usr/bin/python3 there?)");
    fclose(output);
}

StandIn::~StandIn()
{
    if (input_ >= 0)
        close(input_);
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        // Collects the exit status so that no zombie process stays behind.
        waitpid(pid_, nullptr, 0);
    }
}

std::string StandIn::url(const std::string& path) const { return "https://127.0.0.1:" + std::to_string(port_) + path; }

namespace {

Platform::URLResponse controlCall(const StandIn& standIn, const std::string& path, std::optional<std::string> body)
{
    Platform::URLRequest request { *Platform::URL::parse(standIn.url(path)) };
    if (body) {
        request.httpMethod = "POST";
        request.httpBody = Platform::dataFromString(*body);
    }
    return Platform::URLLoader::load(request);
}

}

Platform::JSON StandIn::state() const { return Platform::parseJSON(controlCall(*this, "/__control/state", std::nullopt).data); }

void StandIn::control(const std::string& what, const Platform::JSON& body) const
{
    controlCall(*this, "/__control/" + what, Platform::serializeJSON(body));
}

// Windows of 16 characters start every 8, so a 32-character value is tried at 0, 8 and 16, and a
// shared run of 23 characters holds a whole window.
std::vector<std::string> leakedSecrets(const Platform::JSON& state, const std::string& text)
{
    std::vector<std::string> found;
    for (const auto& secret : state["secrets"]) {
        std::string value = secret.get<std::string>();
        // A token's distinctive part is enough: a JWT's payload or signature may be printed alone.
        for (std::size_t at = 0; at + 16 <= value.size(); at += 8)
            if (text.find(value.substr(at, 16)) != std::string::npos) {
                found.push_back(value);
                break;
            }
    }
    return found;
}

}
