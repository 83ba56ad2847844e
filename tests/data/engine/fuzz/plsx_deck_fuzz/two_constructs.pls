COMM
PLS Deck generated for Test User
CEND
NCOL    77
NROW    55
PLSX                                                         (A)
Example                                                                  (B)
       2
       3
0
   12255   1 100   5   1   0   0                             (C)
   2   1  (D)
   0   0  (E)
   1   1  (F)
a1      a2      b1      
 0 0    (2A4,2F2.0)                                                      (H)
A        0 0
B        1 0
 0 0    (2A4,3F12.2)                                                    (I)
c1              1.00        2.00        3.00
c2              4.50       -5.25        6.00
c3              7.00        8.00        9.13
STOP
