COMM
This deck holds nothing but a comment block.
   A second text card, indented, longer than the card: columns past 72 are dropped
STOP
