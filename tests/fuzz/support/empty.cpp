// Shared pieces of the fuzz harnesses live in this folder.
