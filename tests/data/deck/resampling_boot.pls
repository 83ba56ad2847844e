COMM
PLS Deck generated for Test User
CEND
NCOL    77
NROW    55
PLSX                                                         (A)
Example                                                                  (B)
       2
      14
1
   12254   1 100   5   1   0   0                             (C)
   2   1  (D)
   0   0  (E)
   1   1  (F)
a1      a2      b1      
 0 0    (2A4,2F2.0)                                                      (H)
A        0 0
B        1 0
 0 0    (2A4,3F12.2)                                                    (I)
MISSING        -9.00       -9.00       -9.00
c1              1.00        2.00        3.00
c2              2.00        4.00        6.00
c3              3.00        6.00        9.00
c4              4.00        8.00       12.00
c5              5.00       -9.00       15.00
c6              6.00       12.00       18.00
c7              7.00       14.00       21.00
c8              8.00       16.00       24.00
c9              9.00       18.00       27.00
c10            10.00       20.00       30.00
c11            11.00       22.00       33.00
c12            12.00       24.00       36.00
c13     123456789.12        1.00        2.00
COMM
PLS Deck generated for Test User

Subsample: 1
CEND
NCOL    77
NROW    55
PLSX                                                         (A)
Example                                                                  (B)
       2
       6
1
   12254   1 100   5   1   0   0                             (C)
   2   1  (D)
   0   0  (E)
   1   1  (F)
a1      a2      b1      
 0 0    (2A4,2F2.0)                                                      (H)
A        0 0
B        1 0
 0 0    (2A4,3F12.2)                                                    (I)
MISSING        -9.00       -9.00       -9.00
c2              2.00        4.00        6.00
c2              2.00        4.00        6.00
c7              7.00       14.00       21.00
c8              8.00       16.00       24.00
c9              9.00       18.00       27.00
COMM
PLS Deck generated for Test User

Subsample: 2
CEND
NCOL    77
NROW    55
PLSX                                                         (A)
Example                                                                  (B)
       2
       6
1
   12254   1 100   5   1   0   0                             (C)
   2   1  (D)
   0   0  (E)
   1   1  (F)
a1      a2      b1      
 0 0    (2A4,2F2.0)                                                      (H)
A        0 0
B        1 0
 0 0    (2A4,3F12.2)                                                    (I)
MISSING        -9.00       -9.00       -9.00
c2              2.00        4.00        6.00
c3              3.00        6.00        9.00
c5              5.00       -9.00       15.00
c10            10.00       20.00       30.00
c13     123456789.12        1.00        2.00
COMM
PLS Deck generated for Test User

Subsample: 3
CEND
NCOL    77
NROW    55
PLSX                                                         (A)
Example                                                                  (B)
       2
       6
1
   12254   1 100   5   1   0   0                             (C)
   2   1  (D)
   0   0  (E)
   1   1  (F)
a1      a2      b1      
 0 0    (2A4,2F2.0)                                                      (H)
A        0 0
B        1 0
 0 0    (2A4,3F12.2)                                                    (I)
MISSING        -9.00       -9.00       -9.00
c1              1.00        2.00        3.00
c3              3.00        6.00        9.00
c4              4.00        8.00       12.00
c6              6.00       12.00       18.00
c9              9.00       18.00       27.00
STOP
