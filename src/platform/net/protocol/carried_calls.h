// Calls carried with an object's state (Sync.calls): calls without arguments made on the object's views that ride in
// the datagrams of its states instead of travelling as reliable calls of their own (a gun's shots). On the wire a
// list [first, name, age, age, …, name, age, …]: `first` numbers the first call listed (the others follow it in
// order, modulo kCarriedNumberWrap), a name (the call's wire name, "k|name" for the k-th view) is the name of the
// ages after it, and each age is one call, made that many 1/kCarriedAgeSteps seconds before the state's time.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace rt::net {

/// One carried call as listed: its running number, its wire name and its age in 1/kCarriedAgeSteps seconds.
struct CarriedCall {
    int number = 0;
    std::string name;
    int age = 0;
};

/// True for a well-formed list: empty, or a first number, then names each followed by one or more ages, at most
/// kMaxCarriedItems items, names of 1–kMaxRpcNameBytes bytes of clean UTF-8, ages 0–kMaxCarriedAge.
[[nodiscard]] bool IsCarriedList(const nlohmann::json& list);
/// The list of `calls`, numbered in order; empty for none.
[[nodiscard]] nlohmann::json CarriedList(const std::vector<CarriedCall>& calls);
/// The calls of a well-formed list, in order.
[[nodiscard]] std::vector<CarriedCall> CarriedCalls(const nlohmann::json& list);
/// The items `calls` take in a list.
[[nodiscard]] size_t CarriedItems(const std::vector<CarriedCall>& calls);

}  // namespace rt::net
