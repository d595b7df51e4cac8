#pragma once
// The server client pointed at the engine's HTTP fake: every request the game
// sends waits in `fake` until the test answers it.
#include <string>

#include "engine/app/Services.h"
#include "engine/net/FakeHttp.h"
#include "net/ServerManager.h"

namespace testsupport {

// URLs then read "https://10.1.2.3:81/api/{project}/...?p=secretp".
inline bool ConnectToFake(engine::FakeHttp& fake, const std::string& project) {
    ServerManager::Disconnect();
    engine::Kernel().http = fake.Factory();
    ServerManager::UseHttps = true;
    ServerManager::IPAddress = "10.1.2.3";
    ServerManager::ProjectName = project;
    ServerManager::PortNo = "secretp";
    ServerManager::HttpsPort = 81;
    return ServerManager::ConnectFromSettings("");
}

}  // namespace testsupport
