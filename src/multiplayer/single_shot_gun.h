// A gun that fires one shot per use. The owner's copy tells every member to make the shot ("Instantiation", carried
// with the body's states); each member clones the shot template locally at the shooting point, facing where the
// point faces, and flies its own copy. The gun's network view is the one on its own object (else the nearest one above
// it).
#pragma once

#include "multiplayer/gun.h"
#include "platform/core/ref.h"
#include "platform/core/template.h"

namespace rt {
class NetworkView;
struct RpcCall;
}  // namespace rt

class SingleShotGun final : public Gun {
public:
    /// The most recently created gun; read by nobody.
    static inline rt::Keep<SingleShotGun> singleShotGun;
    /// Where shots start; its facing becomes the shot's rotation.
    rt::Ref<rt::GameObject> shootingPoint;
    /// The shot to clone (a local template, not a networked one).
    rt::Template bulletTemplate;

    /// The remote call that makes a shot on every member.
    static constexpr const char* kInstantiationCall = "Instantiation";
    /// How long a shot's call matters to a later joiner: a shot's lifetime (ShotLifetime on Match/Bullet2).
    static constexpr int kShotKeepSeconds = 3;

    /// Calls Shoot.
    void Use() override;
    /// The owner's copy sends "Instantiation" (buffered); plays "PistolShot" and writes "Shoot".
    void Shoot();
    /// Clones the shot at the shooting point, as a local object.
    void Instantiation();

    /// Takes the network view and answers "Instantiation".
    void OnCreate() override;

private:
    /// Makes the shot of an "Instantiation" call that its gun's owner sent as a plain call.
    void OnInstantiationCall(const rt::RpcCall& call);

    rt::Ref<rt::NetworkView> view;
    bool refusedCallLogged = false;  // a refused call is said once per gun
};
