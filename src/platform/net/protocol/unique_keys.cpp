#include "platform/net/protocol/unique_keys.h"

#include <set>
#include <vector>

namespace rt::net {
namespace {

using Json = nlohmann::json;
using DomParser = nlohmann::detail::json_sax_dom_parser<Json>;

/// Builds the tree as the library's own parser does and stops at the first key a map already holds.
class UniqueKeySax : public DomParser {
public:
    explicit UniqueKeySax(Json& result) : DomParser(result, false) {}

    bool start_object(std::size_t length) {
        open.emplace_back();
        return DomParser::start_object(length);
    }
    bool key(std::string& name) {
        if (open.empty() || !open.back().insert(name).second) {
            repeated = true;
            return false;
        }
        return DomParser::key(name);
    }
    bool end_object() {
        if (!open.empty()) open.pop_back();
        return DomParser::end_object();
    }

    bool repeated = false;

private:
    std::vector<std::set<std::string, std::less<>>> open;  // the keys of each map being read, innermost last
};

}  // namespace

ParsedTree ParseUniqueKeys(std::string_view bytes) {
    ParsedTree parsed;
    UniqueKeySax sax(parsed.tree);
    bool ok = false;
    try {
        ok = Json::sax_parse(bytes.begin(), bytes.end(), &sax, Json::input_format_t::msgpack, true);
    } catch (const std::exception& e) {
        parsed.error = std::string("not MessagePack: ") + e.what();
        return parsed;
    }
    if (sax.repeated) {
        parsed.error = "repeated key";
    } else if (!ok || sax.is_errored() || parsed.tree.is_discarded()) {
        parsed.error = "not MessagePack";
    }
    return parsed;
}

}  // namespace rt::net
