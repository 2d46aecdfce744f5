file(REMOVE_RECURSE
  "libdialdex_host.a"
)
