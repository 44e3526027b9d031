/*
 * Converts body types to and from their scene-file names; Read compares the text with BodyTypeName
 * of each type, so reading and writing share one set of names.
 */
#include "platform/physics/body_type.h"

namespace rt {

std::string_view BodyTypeName(BodyType type) {
    switch (type) {
        case BodyType::Dynamic:
            return "dynamic";
        case BodyType::Kinematic:
            return "kinematic";
        case BodyType::Static:
            return "static";
    }
    return "dynamic";
}

void Codec<BodyType>::Read(const Json& in, BodyType& out, ReadContext&) {
    if (!in.is_string()) FailType("\"dynamic\", \"kinematic\" or \"static\"", in);
    const auto& text = in.get_ref<const std::string&>();
    for (BodyType type : {BodyType::Dynamic, BodyType::Kinematic, BodyType::Static}) {
        if (text == BodyTypeName(type)) {
            out = type;
            return;
        }
    }
    // The match is exact, so "Dynamic" with a capital ends here and `out` stays unchanged.
    throw FieldError("expected \"dynamic\", \"kinematic\" or \"static\", got \"" + text + "\"");
}

}  // namespace rt
