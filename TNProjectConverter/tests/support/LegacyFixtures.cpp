/*
 * Runs Python scripts that write test fixtures into scratch folders, then loads those files and
 * turns decoded Platform values into JSON that tests can compare with what Python recorded. The
 * scratch folders are made on first use, kept in function-level statics and removed when the
 * process exits. Data also flows the other way: archive bytes written by the tests are handed to
 * the Python reader, and its JSON output is parsed. Failures to start a script, or a script that
 * exits with an error, surface as exceptions.
 */
#include "support/LegacyFixtures.h"

#include "Platform/AttributedText.h"
#include "Platform/Base64.h"
#include "Platform/KeyedUnarchiver.h"

#include <atomic>
#include <cstdio>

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

// Starts the script directly, without a shell, so folder and case names need no quoting. An empty
// case list passes just the folder. Blocks until the script ends.
void generate(const std::string& folder, const std::vector<std::string>& cases)
{
    std::vector<std::string> arguments { "/usr/bin/python3", std::string(ZELVO_SOURCE_DIR) + "/TNProjectConverter/tests/fixtures/legacy_fixtures.py", folder };
    arguments.insert(arguments.end(), cases.begin(), cases.end());
    pid_t child = fork();
    if (child == 0) {
        std::vector<char*> argv;
        // The pointers refer into the strings of the arguments vector, which must stay unchanged
        // until execv; the null pointer ends the list.
        for (auto& argument : arguments)
            argv.push_back(argument.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached only when execv fails. _exit skips the exit handlers inherited from the parent;
        // a plain exit would run the handler that deletes the scratch folder the parent is still
        // using.
        _exit(127);
    }
    int status = 0;
    // The order matters: a failed fork is caught before waitpid, which would take -1 to mean any
    // child, and the exit code is read only once WIFEXITED holds. The 127 from a failed execv ends
    // up here too.
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("the legacy fixture generator failed (is /usr/bin/python3 installed?)");
}

const std::string& folder()
{
    static const std::string path = [] {
        char pattern[] = "/tmp/legacy-fixtures-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make a scratch folder");
        // Static so that the exit handler, which captures nothing, can reach it. The handler is
        // registered after this string is built, so at exit it runs before the string is
        // destroyed.
        static std::string made = pattern;
        std::atexit([] { std::error_code ignored; std::filesystem::remove_all(made, ignored); });
        generate(made, {});
        return made;
    }();
    return path;
}

// The first call writes both forms, whichever one is asked for; later calls just pick a folder.
const std::string& packages(Form form)
{
    static const std::string root = [] {
        char pattern[] = "/tmp/legacy-packages-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make a scratch folder");
        static std::string made = pattern;
        std::atexit([] { std::error_code ignored; std::filesystem::remove_all(made, ignored); });
        for (const char* formName : { "xml", "binary" }) {
            // The form name is used twice: as the subfolder to write into and as the script's last
            // argument. For xml the folder is made + "/xml", which must match the paths built
            // below.
            std::vector<std::string> arguments { "/usr/bin/python3", std::string(ZELVO_SOURCE_DIR) + "/TNProjectConverter/tests/fixtures/legacy_packages.py",
                made + "/" + formName, formName };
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
                throw std::runtime_error("the legacy package generator failed (is /usr/bin/python3 installed?)");
        }
        return made;
    }();
    static const std::string xml = root + "/xml";
    static const std::string binary = root + "/binary";
    return form == Form::xml ? xml : binary;
}

// For a case called "dates", the xml form reads dates.xml.plist and the binary form
// dates.binary.plist. The first call also triggers the generator through folder().
Platform::Data bytes(const std::string& caseName, Form form)
{
    return readFile(folder() + "/" + caseName + (form == Form::xml ? ".xml.plist" : ".binary.plist"));
}

Platform::JSON sidecar(const std::string& caseName)
{
    return Platform::parseJSON(readFile(folder() + "/" + caseName + ".json"));
}

// Visits the value's variant and recurses through arrays and dictionaries. Dates, data and UIDs
// are wrapped in an object with one "$" key, so that a date of 5 seconds gives {"$date": 5} and
// can't be mistaken for the number 5.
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


Platform::Data archive(const std::string& caseName) { return readFile(folder() + "/" + caseName + ".archive"); }
Platform::JSON archiveSidecar(const std::string& caseName) { return sidecar(caseName); }

namespace {

// Keeps the stored components beside the converted RGBA, so a test can check both. The rgba entry
// is null when the colour has no conversion.
Platform::JSON colorJSON(const Platform::ArchivedColor& color)
{
    using Space = Platform::ArchivedColor::Space;
    // Whatever is not one of the three named spaces is reported as catalog.
    const char* space = color.space == Space::rgb ? "rgb" : color.space == Space::white ? "white" : color.space == Space::cmyk ? "cmyk" : "catalog";
    Platform::JSON rgba = nullptr;
    if (auto c = color.rgba())
        rgba = Platform::JSON::array({ c->red, c->green, c->blue, c->alpha });
    return { { "$color", { { "space", space }, { "components", color.components }, { "rgba", rgba } } } };
}

}

// Works in two steps: the switch handles the kinds with a direct JSON counterpart, dates and
// containers, and the rest fall through to a series of typed probes. Containers recurse, so nested
// values get the same notation.
Platform::JSON plain(const Platform::AnyValue& value)
{
    using Platform::AnyValue;
    using Platform::JSON;
    switch (value.kind()) {
    case AnyValue::Kind::null: return nullptr;
    case AnyValue::Kind::boolean: return *value.as<bool>();
    case AnyValue::Kind::integer: return *value.as<std::int64_t>();
    case AnyValue::Kind::float64: return *value.as<double>();
    case AnyValue::Kind::string: return *value.as<std::string>();
    case AnyValue::Kind::date: return JSON { { "$date", value.as<Platform::Date>()->timeIntervalSinceReferenceDate } };
    case AnyValue::Kind::array: {
        JSON result = JSON::array();
        for (const auto& element : *value.as<AnyValue::Array>())
            result.push_back(plain(element));
        return result;
    }
    case AnyValue::Kind::dictionary: {
        JSON result = JSON::object();
        for (const auto& [key, element] : *value.as<AnyValue::Dictionary>())
            result[key] = plain(element);
        return result;
    }
    default: break;
    }
    if (const auto* data = value.as<Platform::Data>())
        return JSON { { "$data", Platform::base64Encoded(*data) } };
    if (const auto* url = value.as<Platform::URL>())
        return JSON { { "$url", url->absoluteString() } };
    if (const auto* color = value.as<Platform::ArchivedColor>())
        return colorJSON(*color);
    if (const auto* font = value.as<Platform::ArchivedFont>())
        return JSON { { "$font", { { "name", font->name }, { "size", font->pointSize } } } };
    if (const auto* text = value.as<Platform::AttributedText>()) {
        JSON runs = JSON::array();
        // Covers the whole text, from 0 to its length. Each run records its length and just those
        // attributes that are set, so an absent key means an absent attribute, not a zero value.
        text->enumerateAttributes({ 0, text->length() }, [&](const Platform::AttributedText::Attributes& a, Platform::AttributedText::Range range) {
            JSON run { { "length", range.length } };
            if (a.font)
                run["font"] = { { "$font", { { "name", a.font->name }, { "size", a.font->pointSize } } } };
            if (a.foregroundColor)
                run["color"] = colorJSON(*a.foregroundColor);
            if (a.underlineStyle)
                run["underline"] = *a.underlineStyle;
            if (a.strikethroughStyle)
                run["strikethrough"] = *a.strikethroughStyle;
            if (a.alignment)
                run["alignment"] = static_cast<std::int64_t>(*a.alignment);
            // A link can hold a URL, a string or something else. The last gets a fixed marker, so
            // the test still sees that a link was there.
            if (a.link) {
                if (const auto* url = std::get_if<Platform::URL>(&*a.link))
                    run["link"] = { { "$url", url->absoluteString() } };
                else if (const auto* linkText = std::get_if<std::string>(&*a.link))
                    run["link"] = *linkText;
                else
                    run["link"] = "<link object>";
            }
            runs.push_back(std::move(run));
        });
        return JSON { { "$text", { { "string", text->utf8() }, { "runs", runs } } } };
    }
    // A value with no notation becomes its description in angle brackets rather than an exception,
    // so it shows up in the failed comparison.
    return "<" + value.description() + ">";
}

Platform::JSON readArchiveWithPython(const Platform::Data& bytes)
{
    static std::atomic<int> counter = 0;
    // The process id and the counter keep names apart between processes and between calls: in
    // process 4242 the first call writes written-4242-0.archive. The counter is atomic, so
    // concurrent calls get different numbers. The file goes away with the scratch folder.
    std::string path = folder() + "/written-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + ".archive";
    {
        // The enclosing block closes the stream, which flushes the bytes before the reader opens
        // the file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string command = "/usr/bin/python3 " + std::string(ZELVO_SOURCE_DIR) + "/TNProjectConverter/tests/fixtures/legacy_fixtures.py --read-archive " + path;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run the archive reader");
    std::string output;
    char buffer[4096];
    // Drains the pipe to its end before pclose; a reader with more output than the pipe holds
    // would otherwise block or fail.
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe))
        output.append(buffer, n);
    // Checked before parsing, so partial output of a failed reader is not taken for a result.
    if (pclose(pipe) != 0)
        throw std::runtime_error("the archive reader refused the archive");
    return Platform::parseJSON(output);
}

}
