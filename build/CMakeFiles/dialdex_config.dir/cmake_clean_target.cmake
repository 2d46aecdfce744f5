file(REMOVE_RECURSE
  "libdialdex_config.a"
)
