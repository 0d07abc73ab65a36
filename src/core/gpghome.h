#pragma once

#include <QString>

// The program's GnuPG home (keydb) and its agent.
namespace GpgHome {

// Creates the folder with mode 0700 if missing and writes gpg-agent.conf if absent, so that
// the agent accepts loopback passwords and never caches one itself.
bool prepare(const QString &home);

// Ends the gpg-agent serving this home, if one runs (gpgconf --homedir HOME --kill gpg-agent).
void endAgent(const QString &home);

// The gpgconf program beside the system's gpg.
QString gpgconfProgram();

} // namespace GpgHome
