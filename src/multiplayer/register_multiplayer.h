// Registration of the duel's components: the lobby, the networked body and the match around it.
#pragma once

namespace rt {
class Registry;
}

/// Registers every component of the online duel.
void RegisterMultiplayer(rt::Registry& registry);
/// The lobby: Launcher, MenuManager, Menu, RoomListItem, PlayerListItem, MapChooser, RoomManager, PlayerNameManager.
void RegisterLobby(rt::Registry& registry);
/// The networked body and its manager: PlayerManager, SpawnManager, SpawnPoints, PlayerMulti, PlayerHealthMulti,
/// PlayerStats, UserNameDisplay, SingleShotGun, Bullet2.
void RegisterBody(rt::Registry& registry);
/// The match around the bodies: Timer, ScoreManager, ScoreUi, RowUi, ScoreBoardButtons, PauseM, GameResseter,
/// ConnectionLostPanel, ReconnectingOverlay.
void RegisterMatch(rt::Registry& registry);
