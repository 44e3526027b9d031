/*
 * Runs the cycle of firing, cooling down and reloading, leaving the making of a shot and the
 * refill to the derived gun.
 */
#include "hero/gun_script.h"

#include "platform/core/runtime.h"

#include <string>

void GunScript::ReloadTIme() {
    StartRoutine(Reload());
}

void GunScript::OnFrame() {
    ShowLabel();
    // CanReadButton comes first, so a gun that lacks its button stops before shootButton is
    // dereferenced.
    if (CanReadButton() && shootButton->Pressed && timeBtwShots <= 0.0f && shootingButton->ActiveSelf() &&
        magazine >= 1) {
        --magazine;
        timeBtwShots = startTimeBtwShots;
        MakeShot();
    }
    if (timeBtwShots >= 0.0f) timeBtwShots -= Time().DeltaTime();
    // The magazine stays at 0 for the whole wait, so without the IsRunning check every frame would
    // start another reload.
    if (magazine == 0 && magzineSize >= 1 && !reload.IsRunning()) {
        shootingButton->SetActive(false);
        reload = StartRoutine(Reload());
    }
}

void GunScript::CloneShot() {
    const rt::Transform& point = shootingPoint->transform;
    GetRuntime().Clone(bulletTemplate, point.Position(), point.Rotation());
}

void GunScript::ShowLabel() {
    // The label is optional; a gun without one still fires and reloads.
    if (!magazineText) return;
    // Written in every frame; put together again only when the numbers changed (two guns may share one label, each
    // writing its own numbers).
    if (shown.text.empty() || magazine != shown.magazine || magzineSize != shown.size)
        shown = {std::to_string(magazine) + "/" + std::to_string(magzineSize), magazine, magzineSize};
    rt::Text& label = *magazineText;
    if (label.text != shown.text) label.text = shown.text;
}

rt::Routine GunScript::Reload() {
    co_await rt::Seconds(kReloadSeconds);
    shootingButton->SetActive(true);
    Refill();
}
