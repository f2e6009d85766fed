"""The parts of the screenshot walk that scripts/screenshots runs (and scripts/message-box-soak
borrows), a module a job, each importing only those before it in this list:

process   running and stopping a program
xserver   the X server the game is drawn on
screen    a read-back of the X root window, and its PNG
game      the game process on that server, and the walk's looks, clicks and keys
screens   which screen is shown, told by its pixels (and by a build's notes)
tiles     the human's hand read off the screen, face by face
hands     how far a hand is from ready, its waits, the tile to give away
play      what the scripted human knows of its hand, and what it chooses on the action bar
match     one match played through, its screens written
walk      the tour of every screen
"""
