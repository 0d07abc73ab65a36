#pragma once

// The armour marker lines of encrypted and clear-signed messages (8-bit, ASCII).
class GpgConstants
{
public:
    // Start of an encrypted message.
    static const char *const PGP_CRYPT_BEGIN;
    // End of an encrypted message.
    static const char *const PGP_CRYPT_END;
    // Start of a clear-signed message.
    static const char *const PGP_SIGNED_BEGIN;
    // End of a clear-signed message: the end line of its signature block.
    static const char *const PGP_SIGNED_END;
    // Start of a signature block.
    static const char *const PGP_SIGNATURE_BEGIN;
    // End of a signature block (the same text as PGP_SIGNED_END).
    static const char *const PGP_SIGNATURE_END;
};
