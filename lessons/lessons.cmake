# The lessons that ship with the program, in the order a class meets them:
# the one list that the installed files, the tests and the page take.
# Each file's first line is a comment with its title.
set(EQUIPOT_LESSON_DIR ${CMAKE_CURRENT_LIST_DIR})
set(EQUIPOT_LESSONS
    one-charge.equipot
    like-charges.equipot
    dipole.equipot
    quadrupole.equipot
    capacitor.equipot
    ring.equipot
    demonstration.equipot)
