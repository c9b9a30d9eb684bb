// Stand-ins for endgame operations not built yet: none at present.
