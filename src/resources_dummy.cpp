// Anchor for the resource bundle library.
