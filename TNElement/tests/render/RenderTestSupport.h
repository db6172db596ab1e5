#pragma once

#include "TNElement/Template.h"

#include <Platform/Data.h>
#include <Platform/FileWrapper.h>
#include <Platform/JSONCoding.h>
#include <TNZelvoIL/TNTemplate.h>
#include <TNZelvoILTranspiler/TNZelvoOperation.h>
#include <TNZelvoILTranspiler/TNZelvoResult.h>
#include <TNZelvoILTranspiler/TNZelvoTranspiler.h>

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

namespace TNElementTests {

/// The IL JSON of a template source, compiled by the transpiler.
inline std::string compiledIL(const std::string& source)
{
    auto operation = TNZelvoILTranspiler::TNZelvoTranspiler::process(source);
    operation->waitUntilFinished();
    auto result = operation->result();
    if (!result.template_)
        throw std::runtime_error("template does not compile: " + source);
    return Platform::JSONEncoder().encodeToString(*result.template_);
}

/// A packaged template holding the compiled source; without a source it has no compiled file and every
/// compilation throws.
inline std::shared_ptr<TNElement::Template> packagedTemplate(std::string name, TNElement::Template::FileType type,
    TNElement::Template::FileScope scope, std::optional<std::string> source)
{
    auto result = std::make_shared<TNElement::Template>(std::move(name), type, scope, std::vector<TNZelvoIL::ContainerMeta> {});
    if (source)
        result->attach(Platform::FileWrapper::regularFile(Platform::dataFromString(compiledIL(*source))), std::nullopt);
    return result;
}

/// The standard output of a shell command; the command's exit status must be 0.
inline std::string commandOutput(const std::string& command)
{
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::array<char, 4096> buffer;
    while (std::size_t count = fread(buffer.data(), 1, buffer.size(), pipe))
        output.append(buffer.data(), count);
    if (pclose(pipe) != 0)
        throw std::runtime_error("failed: " + command);
    return output;
}

}
