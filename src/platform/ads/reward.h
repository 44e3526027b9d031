// What a rewarded ad pays, as the provider reports it; the game decides what the reward is worth.
#pragma once

#include <string>

namespace rt {

struct Reward {
    std::string type = "reward";  ///< the provider's name of the reward
    double amount = 1.0;          ///< the provider's amount of it
};

}  // namespace rt
