file(REMOVE_RECURSE
  "libdialdex_platform.a"
)
