// An item that shoots.
#pragma once

#include "multiplayer/item.h"

class Gun : public Item {};
