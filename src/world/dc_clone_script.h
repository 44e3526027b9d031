// Holds data for the platform stream's scenes; does nothing and nothing reads it.
#pragma once

#include "platform/core/component.h"
#include "platform/core/ref.h"
#include "world/platform_generator.h"

class dcCloneScript : public rt::Component {
public:
    /// A height, world units; unused.
    float yAxix = 7.9f;
    /// A generator; unused.
    rt::Ref<PlatformGenrator> platform;
};
