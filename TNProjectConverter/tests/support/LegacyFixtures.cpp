#include "support/LegacyFixtures.h"

#include "Platform/Base64.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace LegacyFixtures {

std::string name(Form form) { return form == Form::xml ? "xml" : "binary"; }

Platform::Data readFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    return Platform::Data(std::istreambuf_iterator<char>(file), {});
}

void generate(const std::string& folder, const std::vector<std::string>& cases)
{
    std::vector<std::string> arguments { "/usr/bin/python3", std::string(ZELVO_SOURCE_DIR) + "/TNProjectConverter/tests/fixtures/legacy_fixtures.py", folder };
    arguments.insert(arguments.end(), cases.begin(), cases.end());
    pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the legacy fixture generator failed (is /usr/bin/python3 installed?)");
}

const std::string& folder()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/legacy-fixtures-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make a scratch folder");
        static std::string made = pattern;
        std::atexit([] { std::error_code ignored; std::filesystem::remove_all(made, ignored); });
        generate(made, {});
        return made;
    }();
    return path;
}

Platform::Data bytes(const std::string& caseName, Form form)
{
    return readFile(folder() + "/" + caseName + (form == Form::xml ? ".xml.plist" : ".binary.plist"));
}

Platform::JSON sidecar(const std::string& caseName)
{
    return Platform::parseJSON(readFile(folder() + "/" + caseName + ".json"));
}

Platform::JSON tagged(const Platform::PropertyList& value)
{
    using Platform::JSON;
    using Platform::PropertyList;
    struct Visitor {
        JSON operator()(bool flag) const { return flag; }
        JSON operator()(std::int64_t number) const { return number; }
        JSON operator()(std::uint64_t number) const { return number; }
        JSON operator()(double number) const { return number; }
        JSON operator()(const Platform::Date& date) const { return JSON { { "$date", date.timeIntervalSinceReferenceDate } }; }
        JSON operator()(const std::string& text) const { return text; }
        JSON operator()(const Platform::Data& data) const { return JSON { { "$data", Platform::base64Encoded(data) } }; }
        JSON operator()(const PropertyList::UID& uid) const { return JSON { { "$uid", uid.value } }; }
        JSON operator()(const PropertyList::Array& array) const
        {
            JSON result = JSON::array();
            for (const auto& element : array)
                result.push_back(tagged(element));
            return result;
        }
        JSON operator()(const PropertyList::Dictionary& dictionary) const
        {
            JSON result = JSON::object();
            for (const auto& [key, element] : dictionary)
                result[key] = tagged(element);
            return result;
        }
    };
    return std::visit(Visitor {}, value.value());
}

}
