#pragma once
// The demo board as tests set it up from the source tree: its files, and
// the archiver and driver stand-ins its settings name.
#include <string>

namespace dialdex::e2e {

// DIALDEX.CFG, DIALDEX.DAT and dialdex-session.cfg of demo/ copied into dir
// (which must exist). The demo settings name "..\ADAPTERS\".
void CopyDemoBoard(const std::string& dir);

// PKZIP.EXE and DSZ.COM of adapters/ and the built dosadapt, executable, in
// dir (made if need be).
void InstallAdapters(const std::string& dir);

}  // namespace dialdex::e2e
