#pragma once
// A web-font catalogue on a loopback HTTPS server, certified by the test authority: the catalogue answer lists
// three families whose style files the same server serves (Debian's DejaVu fonts, and one file that is no font),
// and every request is logged. Each test gets its own catalogue object pointed at it, with a dummy key.

#include "support/ScopedEnvironment.h"

#include <TNTailwind/theme/GoogleFonts.h>

#include <TestSupport/Files.h>
#include <TestSupport/LoopbackServer.h>
#include <TestSupport/TestCertificates.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace TNTailwindUITests {

class LoopbackCatalogue {
public:
    static constexpr const char* apiKey = "dummy-key-for-the-loopback-catalogue-0123";
    static constexpr const char* cataloguePath = "/webfonts/v1/webfonts";

    /// A server on a free port, or (for a server that comes back) on the given one.
    explicit LoopbackCatalogue(int port = 0)
    {
        start(port);
        host_ = "127.0.0.1:" + std::to_string(server_->port());
    }

    /// Stops the server: the catalogue is unreachable until `start()`.
    void stop() { server_.reset(); }
    void start(int port = -1)
    {
        TestSupport::LoopbackServer::Options options { .scheme = TestSupport::LoopbackServer::Scheme::https };
        options.port = port >= 0 ? port : port_;
        server_ = std::make_unique<TestSupport::LoopbackServer>([this](const TestSupport::HTTPRequest& request) { return answer(request); }, options);
        port_ = server_->port();
    }
    bool isListening() const { return server_ && server_->isListening(); }

    /// A catalogue object of its own loading from this server.
    std::shared_ptr<TNTailwind::GoogleFonts> fonts() const
    {
        std::string host = host_;
        return std::make_shared<TNTailwind::GoogleFonts>([host] { return TNTailwind::GoogleFontService(apiKey, host).fetchFonts(); });
    }

    /// The paths of the style files requested so far, in arrival order.
    std::vector<std::string> fileRequests() const
    {
        std::vector<std::string> files;
        if (server_)
            for (const auto& request : server_->requests())
                if (request.target.rfind("/files/", 0) == 0)
                    files.push_back(request.target.substr(7));
        return files;
    }
    std::vector<TestSupport::HTTPRequest> requests() const { return server_ ? server_->requests() : std::vector<TestSupport::HTTPRequest>(); }

private:
    TestSupport::HTTPReply answer(const TestSupport::HTTPRequest& request)
    {
        if (request.target.rfind(cataloguePath, 0) == 0)
            return TestSupport::HTTPReply::make(200, catalogue(), "application/json");
        if (request.target == "/files/not-a-font.ttf")
            return TestSupport::HTTPReply::make(200, "plain text", "font/ttf");
        if (request.target.rfind("/files/DejaVu", 0) == 0 && request.target.find("..") == std::string::npos)
            return TestSupport::HTTPReply::make(200, TestSupport::readFile("/usr/share/fonts/truetype/dejavu/" + request.target.substr(7)), "font/ttf");
        return TestSupport::HTTPReply::make(404);
    }

    std::string catalogue() const
    {
        const std::string files = "https://" + host_ + "/files/";
        return R"({"kind":"webfonts#webfontList","items":[
            {"family":"Deja Sans","version":"v1","category":"sans-serif","files":{
                "regular":")" + files + R"(DejaVuSans.ttf","italic":")" + files + R"(DejaVuSans-Oblique.ttf",
                "700":")" + files + R"(DejaVuSans-Bold.ttf","700italic":")" + files + R"(DejaVuSans-BoldOblique.ttf",
                "menu":")" + files + R"(DejaVuSansMono.ttf"}},
            {"family":"Broken","version":"v1","category":"display","files":{"regular":")" + files + R"(not-a-font.ttf"}},
            {"family":"Deja Serif","version":"v1","category":"serif","files":{"regular":")" + files + R"(DejaVuSerif.ttf"}}]})";
    }

    TNTailwind::testing::ScopedEnvironment trust_ { "ZELVO_EXTRA_CA_FILE", TestSupport::TestCertificates::authorityFile().string() };
    std::unique_ptr<TestSupport::LoopbackServer> server_;
    int port_ = 0;
    std::string host_;
};

}
