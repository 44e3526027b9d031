"""What the run scripts in bench/ share: a `player.data` written as the game writes it, and one headless autoplay run.

    from autoplay_runs import save_player_data, run_autoplay
"""
import pathlib
import struct
import subprocess
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
DEFAULT_BINARY = ROOT / "build" / "src" / "runfire"

# The fields of the game's PlayerData record, in the order it writes them; each is a 32-bit whole number.
PLAYER_DATA_FIELDS = ("level", "coins", "width", "length", "weaponPurchasedRifle", "coinsSumShop",
                      "currentWeaponOccupid", "currentWeaponOccupid2", "currentWeaponOccupid3",
                      "currentWeaponOccupid4", "weaponUsingIt")


def save_player_data(path, **values):
    """Writes the record file `player.data` with the given fields and 0 for the rest (checksum included)."""
    unknown = set(values) - set(PLAYER_DATA_FIELDS)
    if unknown:
        raise ValueError(f"not a PlayerData field: {', '.join(sorted(unknown))}")
    body = b"RFRC" + struct.pack("<H", 1)
    body += struct.pack("<H", len(b"PlayerData")) + b"PlayerData" + struct.pack("<H", len(PLAYER_DATA_FIELDS))
    for name in PLAYER_DATA_FIELDS:
        body += struct.pack("<H", len(name)) + name.encode() + struct.pack("<Bi", 1, values.get(name, 0))
    pathlib.Path(path).write_bytes(body + struct.pack("<I", zlib.crc32(body) & 0xFFFFFFFF))


def run_autoplay(binary, scene, seed, frames, data_dir, dump, content=None, dumps_at=()):
    """Plays `runfire --headless --autoplay` on a scene with a seed; the state dump goes to `dump` on exit, and to
    each FILE of `dumps_at`'s (FRAME, FILE) pairs after that frame. Raises on a failed or overlong run."""
    command = [str(binary), "--headless", "--autoplay", "--scene", str(scene), "--seed", str(seed),
               "--frames", str(frames), "--data-dir", str(data_dir), "--dump", str(dump)]
    if content:
        command += ["--content-dir", str(content)]
    for frame, file in dumps_at:
        command += ["--dump-at", f"{frame}:{file}"]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
