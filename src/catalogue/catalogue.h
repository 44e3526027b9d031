// Every name and number the game's components share, in one include.
#pragma once

#include "catalogue/input.h"   // the axis and keys the game reads
#include "catalogue/layers.h"  // physics layer names and numbers
#include "catalogue/names.h"   // scene objects found by name
#include "catalogue/prefs.h"   // preference keys with their defaults
#include "catalogue/scenes.h"  // the scene table, indices and names
#include "catalogue/tags.h"    // object tags
#include "catalogue/weapon.h"  // the weapon code stored under "weapon"
