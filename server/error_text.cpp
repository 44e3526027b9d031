/*
 * Maps a refusal code to a fixed English phrase through one switch, with a general phrase for a
 * code that no case names. The results are string literals, so callers may keep the pointer and
 * must not free it.
 */
#include "server/error_text.h"

namespace rooms {

const char* ErrorText(rt::net::ErrorCode code) {
    using rt::net::ErrorCode;
    // There is no default label, so a compiler that checks enum switches can point out an
    // enumerator added without a phrase.
    switch (code) {
        case ErrorCode::NotInRoom:
            return "not in a room";
        case ErrorCode::AlreadyInRoom:
            return "already in a room";
        case ErrorCode::NotMaster:
            return "only the master client may do that";
        case ErrorCode::NotOwner:
            return "only the view's owner may do that";
        case ErrorCode::NoSuchRoom:
            return "no room of that name";
        case ErrorCode::RoomExists:
            return "a room of that name exists";
        case ErrorCode::RoomFull:
            return "the room is full";
        case ErrorCode::RoomClosed:
            return "the room is closed";
        case ErrorCode::NoSuchView:
            return "no such network view";
        case ErrorCode::ViewIdTaken:
            return "view id in use";
        case ErrorCode::TooMany:
            return "limit reached";
        case ErrorCode::BadRejoin:
            return "cannot rejoin";
        case ErrorCode::NotAllowed:
            return "not allowed";
        case ErrorCode::TooManyRooms:
            return "the server has no room for another room";
        case ErrorCode::DirectoryDown:
            return "the room directory is unreachable";
        case ErrorCode::Draining:
            return "the server is closing";
        case ErrorCode::BadSeat:
            return "no seat is held for you";
    }
    // Reached when no case matches, such as for a number cast to ErrorCode, so the result is never
    // null.
    return "refused";
}

}  // namespace rooms
