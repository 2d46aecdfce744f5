file(REMOVE_RECURSE
  "libdialdex_toolkit.a"
)
