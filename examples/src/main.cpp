// Compiles a template file through the transpiler host and prints its IL.
//   ZelvoTemplateExample <template file>
// Exit status: 0 with the IL on standard output, 1 with the compiler's message on standard error, 2 for usage.
#include <Platform/JSONCoding.h>
#include <TNZelvoIL/TNTemplate.h>
#include <TNZelvoIL/TNTemplateError.h>
#include <TNZelvoILTranspiler/TNZelvoError.h>
#include <TNZelvoILTranspiler/TNZelvoOperation.h>
#include <TNZelvoILTranspiler/TNZelvoResult.h>
#include <TNZelvoILTranspiler/TNZelvoTranspiler.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>

namespace {

std::optional<std::string> readFile(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

std::string describe(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const TNZelvoILTranspiler::TNZelvoError& parsing) {
        return parsing.description();
    } catch (const TNZelvoIL::TNTemplateError& decoding) {
        return std::string("the compiler's output is not IL: ") + decoding.what();
    } catch (const std::exception& other) {
        return other.what();
    }
}

}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " <template file>\n";
        return 2;
    }
    std::optional<std::string> source = readFile(argv[1]);
    if (!source) {
        std::cerr << "cannot read " << argv[1] << "\n";
        return 1;
    }
    std::shared_ptr<TNZelvoILTranspiler::TNZelvoOperationResult> operation = TNZelvoILTranspiler::TNZelvoTranspiler::process(*source);
    operation->waitUntilFinished();
    TNZelvoILTranspiler::TNZelvoResult result = operation->result();
    if (!result.template_) {
        std::cerr << argv[1] << ": " << describe(result.error) << "\n";
        return 1;
    }
    std::cout << Platform::JSONEncoder { Platform::OutputFormatting::prettyPrinted }.encodeToString(*result.template_) << "\n";
    return 0;
}
