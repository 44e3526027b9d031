/*
 * Packs consecutively numbered calls into a flat JSON array and reads them back: the first call's
 * number, then each name followed by the ages of its successive calls. IsCarriedList has to accept
 * a list before CarriedCalls reads it, since the reader converts items without checking their kind
 * or range.
 */
#include "platform/net/protocol/carried_calls.h"

#include "platform/net/protocol/limits.h"
#include "platform/net/protocol/protocol.h"

namespace rt::net {

bool IsCarriedList(const nlohmann::json& list) {
    if (!list.is_array() || list.size() > kMaxCarriedItems) return false;
    if (list.empty()) return true;
    const auto isInt = [](const nlohmann::json& j, int64_t max) {
        if (!j.is_number_integer()) return false;
        // Compared as unsigned, because a value above the int64_t range could turn negative when
        // converted.
        if (j.is_number_unsigned()) return j.get<uint64_t>() <= static_cast<uint64_t>(max);
        const auto n = j.get<int64_t>();
        return n >= 0 && n <= max;
    };
    if (list.size() < 3 || !isInt(list[0], kCarriedNumberWrap - 1)) return false;
    bool afterName = false;
    for (size_t i = 1; i < list.size(); ++i) {
        const nlohmann::json& item = list[i];
        if (item.is_string()) {
            const auto& name = item.get_ref<const std::string&>();
            if (afterName || name.empty() || name.size() > kMaxRpcNameBytes || !IsCleanUtf8(name)) return false;
            afterName = true;
        } else {
            // An age at index 1 would have no name to belong to.
            if (i == 1 || !isInt(item, kMaxCarriedAge)) return false;
            afterName = false;
        }
    }
    return !afterName;
}

// Calls 7 "A" age 3, 8 "A" age 1 and 9 "B" age 0 become [7, "A", 3, 1, "B", 0]. Only the first
// number is written, so a gap in the numbering would be lost.
nlohmann::json CarriedList(const std::vector<CarriedCall>& calls) {
    nlohmann::json list = nlohmann::json::array();
    if (calls.empty()) return list;
    list.push_back(calls.front().number);
    const std::string* name = nullptr;
    for (const CarriedCall& call : calls) {
        if (!name || *name != call.name) list.push_back(call.name);
        name = &call.name;
        list.push_back(call.age);
    }
    return list;
}

std::vector<CarriedCall> CarriedCalls(const nlohmann::json& list) {
    std::vector<CarriedCall> calls;
    if (list.empty()) return calls;
    int number = list[0].get<int>();
    std::string name;
    for (size_t i = 1; i < list.size(); ++i) {
        if (list[i].is_string()) {
            name = list[i].get<std::string>();
            continue;
        }
        calls.push_back({number, name, list[i].get<int>()});
        number = (number + 1) % kCarriedNumberWrap;
    }
    return calls;
}

// Has to count just as CarriedList writes: three calls under two names give 1 + 2 + 3 = 6.
size_t CarriedItems(const std::vector<CarriedCall>& calls) {
    if (calls.empty()) return 0;
    size_t items = 1;
    const std::string* name = nullptr;
    for (const CarriedCall& call : calls) {
        if (!name || *name != call.name) ++items;
        name = &call.name;
        ++items;
    }
    return items;
}

}  // namespace rt::net
