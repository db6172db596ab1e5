#pragma once

#include <filesystem>
#include <string>
#include <vector>

// The test certificate authority: made once per process with OpenSSL (an EC P-256 key, valid for a day) and
// written as PEM to a temporary folder removed at exit. Nothing outside the test process trusts it.
namespace TestSupport::TestCertificates {

/// The authority's certificate as a PEM file, for a client's extra trusted CA setting.
const std::filesystem::path& authorityFile();
/// The authority's certificate in PEM.
const std::string& authorityPEM();
/// The server certificate (for 127.0.0.1, ::1 and localhost, issued by the authority) and its key, in PEM.
const std::string& serverCertificatePEM();
const std::string& serverKeyPEM();

struct IssuedCertificate {
    std::string certificatePEM;
    std::string keyPEM;
};
enum class Issuer { testAuthority, foreignAuthority };
/// A server certificate for the subject alternative names given ("DNS:other.example", "IP:127.0.0.1"), issued by
/// the test authority or by a new authority of the same name that nobody trusts.
IssuedCertificate issue(std::vector<std::string> subjectAltNames, Issuer issuer);

}
