// A small match scene with the play layer's paths the body template refers to, and helpers for the body tests.
#pragma once

#include "platform/core/runtime.h"

#include "harness.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace body_testing {

/// The match scene ("Multiplayer" unless named otherwise): camera, play layer with its controls, ground floor with
/// walls, two spawn points on the floor, and the match's sound manager. `extra` adds objects (JSON, comma first).
inline std::string MatchScene(const std::string& name = "Multiplayer", const std::string& extra = "") {
    // `name` and `extra` go into the text unescaped. `extra` follows the last root object, hence
    // its leading comma. The floor's top is at -6 + 0.5 = -5.5, one unit below the spawn points,
    // and the walls' inner faces are at -15.5 and 15.5. Floor and walls carry IamAnObject, the
    // mark that makes a match shot stop, so scenery added without it is passed. Object names serve
    // as lookup paths, including the trailing space in "Shoot Joystick ", so renaming one breaks
    // the references and tests that use it. The health slider runs to 100, a body's full health.
    return R"({"name": ")" + name + R"(", "objects": [
  {"name": "Camera", "tag": "MainCamera", "components": [{"type": "Camera", "orthographicSize": 9}]},
  {"name": "Audio", "components": [{"type": "AudioMangerMulti", "sound": [{"name": "PistolShot", "clip": "PistolShot"}]}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Play", "children": [
      {"name": "Healthbar", "tag": "Healthbar", "components": [
        {"type": "RectTransform", "size": [300, 24]}, {"type": "Slider", "maxValue": 100, "interactable": false},
        {"type": "HealthBarPlayer", "slider": "@Canvas/Play/Healthbar:Slider"}]},
      {"name": "Fixed Joystick", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
        "position": [180, -170], "size": [230, 230]}, {"type": "Joystick"}]},
      {"name": "Arrows", "children": [
        {"name": "ArrowLeft", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
          "position": [110, -400], "size": [130, 130]}, {"type": "AxisButton", "value": -1}]},
        {"name": "ArrowRight", "components": [{"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [0, 1],
          "position": [270, -400], "size": [130, 130]}, {"type": "AxisButton", "value": 1}]}]},
      {"name": "Jump Joystick", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
        "position": [-140, -160], "size": [150, 150]}, {"type": "JoyButton"}]},
      {"name": "Shoot Joystick ", "components": [{"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1],
        "position": [-330, -110], "size": [150, 150]}, {"type": "ShootButton"}]},
      {"name": "Kills", "components": [{"type": "RectTransform", "size": [100, 40]}, {"type": "Text", "text": "0"}]}]}]},
  {"name": "Floor", "layer": "Ground", "position": [0, -6], "components": [
    {"type": "BoxCollider2D", "size": [32, 1]}, {"type": "IamAnObject"}]},
  {"name": "WallLeft", "layer": "Ground", "position": [-16, 0], "components": [
    {"type": "BoxCollider2D", "size": [1, 18]}, {"type": "IamAnObject"}]},
  {"name": "WallRight", "layer": "Ground", "position": [16, 0], "components": [
    {"type": "BoxCollider2D", "size": [1, 18]}, {"type": "IamAnObject"}]},
  {"name": "SpawnManager", "components": [{"type": "SpawnManager"}], "children": [
    {"name": "A", "position": [-8, -4.5], "components": [{"type": "SpawnPoints"}]},
    {"name": "B", "position": [8, -4.5], "components": [{"type": "SpawnPoints"}]}]})" +
           extra + "]}";
}

}  // namespace body_testing
