// Marks solid scenery: networked shots that hit an object carrying it stop there.
#pragma once

#include "platform/core/component.h"

class IamAnObject : public rt::Component {};
