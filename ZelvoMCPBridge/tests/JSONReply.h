#pragma once

#include <TestSupport/LoopbackServer.h>

#include <string>

namespace ZelvoMCPBridgeTests {

using TestSupport::HTTPReply;
using TestSupport::HTTPRequest;
using TestSupport::LoopbackServer;

/// The host endpoint's usual reply: a JSON body (if any) and extra header lines ("Name: value\r\n").
inline HTTPReply jsonReply(int status, const std::string& body = "", const std::string& extraHeaders = "")
{
    return HTTPReply::make(status, body, "application/json", extraHeaders);
}

}
