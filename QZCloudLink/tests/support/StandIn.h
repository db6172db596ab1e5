#pragma once

#include <Platform/JSONCoding.h>
#include <TestSupport/Files.h>
#include <TestSupport/TestCertificates.h>

#include <string>
#include <vector>

namespace QZCloudLinkTests {

/// A stand-in service run by /usr/bin/python3 from tests/standins/, on a loopback port with a certificate
/// written to a scratch folder. Ends when destroyed (its standard input closes, then it is killed).
class StandIn {
public:
    /// `script` is a file name under tests/standins/; by default the certificate of the test authority.
    explicit StandIn(const std::string& script = "cloud_standin.py",
        TestSupport::TestCertificates::IssuedCertificate certificate = defaultCertificate(),
        std::vector<std::string> extraArguments = {});
    ~StandIn();
    StandIn(const StandIn&) = delete;
    StandIn& operator=(const StandIn&) = delete;

    /// Its process id.
    int pid() const { return pid_; }
    int port() const { return port_; }
    /// The port of its real-time (WebSocket) server.
    int realtimePort() const { return realtimePort_; }
    /// "https://127.0.0.1:<port><path>".
    std::string url(const std::string& path = "/") const;

    /// GET /__control/state, as JSON.
    Platform::JSON state() const;
    /// POST /__control/<what> with a JSON body.
    void control(const std::string& what, const Platform::JSON& body) const;

    static TestSupport::TestCertificates::IssuedCertificate defaultCertificate();

private:
    TestSupport::ScratchFolder folder_;
    int pid_ = -1;
    int input_ = -1;
    int port_ = 0;
    int realtimePort_ = 0;
};

/// Every secret the stand-in issued that `text` holds (empty when none).
std::vector<std::string> leakedSecrets(const Platform::JSON& state, const std::string& text);

}
