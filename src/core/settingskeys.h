#pragma once

// Every key of the configuration file, spelled once. Readers and writers name these
// constants, never a literal, so a misspelt key cannot compile.

#include <QStringList>
struct SettingsKey {
    const char *name;
};

namespace SettingsKeys {
inline constexpr SettingsKey IntLang{"int/lang"};
inline constexpr SettingsKey WindowState{"window/windowState"};
inline constexpr SettingsKey WindowPos{"window/pos"};
inline constexpr SettingsKey WindowSize{"window/size"};
inline constexpr SettingsKey WindowSave{"window/windowSave"};
inline constexpr SettingsKey ToolbarIconSize{"toolbar/iconsize"};
inline constexpr SettingsKey ToolbarIconStyle{"toolbar/iconstyle"};
inline constexpr SettingsKey KeysKeySave{"keys/keySave"};
inline constexpr SettingsKey KeysKeyList{"keys/keyList"};
inline constexpr SettingsKey KeyServerList{"keyserver/keyServerList"};
inline constexpr SettingsKey DefaultKeyServer{"keyserver/defaultKeyServer"};
inline constexpr SettingsKey MimeParseMime{"mime/parseMime"};
// The PGP/MIME tab's spelling of MimeParseMime; the store folds case, so both reach one entry.
inline constexpr SettingsKey MimeParseMimeTab{"mime/parsemime"};
inline constexpr SettingsKey MimeParseQP{"mime/parseQP"};
inline constexpr SettingsKey MimeOpenAttachment{"mime/openAttachment"};
inline constexpr SettingsKey AdvancedSteganography{"advanced/steganography"};
inline constexpr SettingsKey GeneralRememberPassword{"general/rememberPassword"};
inline constexpr SettingsKey GeneralConfirmImportKeys{"general/confirmImportKeys"};
inline constexpr SettingsKey KeyMgmtWindowState{"keymgmt/windowState"};
inline constexpr SettingsKey KeyMgmtPos{"keymgmt/pos"};
inline constexpr SettingsKey KeyMgmtSize{"keymgmt/size"};
inline constexpr SettingsKey WizardShowWizard{"wizard/showWizard"};
inline constexpr SettingsKey WizardNextPage{"wizard/nextPage"};
// Boolean, default true: file encryption writes ASCII armour (".asc") rather than binary (".gpg").
inline constexpr SettingsKey FileEncryptionArmor{"fileencryption/armor"};
} // namespace SettingsKeys

namespace SettingsDefaults {
// Keyservers offered until the user picks others; the first is the default. HTTPS keeps who is
// looked up private and the answers unchanged on the way; keys.openpgp.org lists only
// addresses their owners confirmed.
inline QStringList keyServerList()
{
    return {QStringLiteral("https://keys.openpgp.org"), QStringLiteral("https://keyserver.ubuntu.com"),
            QStringLiteral("https://pgpkeys.eu")};
}
} // namespace SettingsDefaults
