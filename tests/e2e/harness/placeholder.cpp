// The pty harness lives in this folder.
