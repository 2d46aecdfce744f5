#pragma once
// The DOS file layer whole, for a module that uses most of it: error codes
// (dos_error.h), DOS names and find-first (dos_name.h, dos_wildcard.h), the
// link rule for every name written or read (link_rule.h), the file handle and
// its typed opens (dos_handle.h), region locks (region_lock.h), the one
// whole-file replace (replace_file.h) and the text reader (text_reader.h).
// Every operation answers a DOS error code (0 = success); one that refused a
// name says why.
#include "platform/pc/dos_error.h"
#include "platform/pc/dos_handle.h"
#include "platform/pc/dos_name.h"
#include "platform/pc/dos_wildcard.h"
#include "platform/pc/link_rule.h"
#include "platform/pc/region_lock.h"
#include "platform/pc/replace_file.h"
#include "platform/pc/text_reader.h"
