# Fonts embedded into the binary (filled in by the drawing work).
add_library(brindel_assets INTERFACE)
