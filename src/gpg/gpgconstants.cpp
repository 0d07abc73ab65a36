/*
 * Defines the armour marker text that the engine context searches messages for.
 */
#include "gpg/gpgconstants.h"

const char *const GpgConstants::PGP_CRYPT_BEGIN = "-----BEGIN PGP MESSAGE-----";
const char *const GpgConstants::PGP_CRYPT_END = "-----END PGP MESSAGE-----";
const char *const GpgConstants::PGP_SIGNED_BEGIN = "-----BEGIN PGP SIGNED MESSAGE-----";
// Must stay without a line ending: textIsSigned() matches it against the end of trimmed text.
const char *const GpgConstants::PGP_SIGNED_END = "-----END PGP SIGNATURE-----";
const char *const GpgConstants::PGP_SIGNATURE_BEGIN = "-----BEGIN PGP SIGNATURE-----";
const char *const GpgConstants::PGP_SIGNATURE_END = "-----END PGP SIGNATURE-----";
