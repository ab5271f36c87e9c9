-- The students' bus assignments (STU_BUS, under the student's school
-- record): a stop of a route (80-buses.sql), morning 'AM' or afternoon
-- 'PM', and the days it holds. Today is 2026-03-16 on the first run and
-- 2026-03-17 on the second.

CREATE TABLE STU_BUS (
    PK_ID INTEGER,
    FK_STU_SCHOOL INTEGER,
    FK_BUS_ROUTE_DETAIL INTEGER,
    BUS_MERIDIEM VARCHAR(2),
    START_DATE DATE,
    END_DATE DATE,
    BUS_NOTES VARCHAR(60)
);

-- Morning and afternoon of one student: one line in each file.
INSERT INTO STU_BUS VALUES (81001, 3001, 8101, 'AM', '2025-09-03', '2026-06-19', 'Front seat');
INSERT INTO STU_BUS VALUES (81002, 3001, 8102, 'PM', '2025-09-03', NULL, NULL);
-- Neither date: always current.
INSERT INTO STU_BUS VALUES (81003, 3002, 8103, 'AM', NULL, NULL, NULL);
-- Starts on the first run's day; ends on it (gone on the second run).
INSERT INTO STU_BUS VALUES (81004, 3003, 8101, 'AM', '2026-03-16', NULL, 'New this week');
INSERT INTO STU_BUS VALUES (81005, 3003, 8102, 'PM', '2026-01-05', '2026-03-16', 'Until Monday');
-- Starts the day after the first run (there on the second run).
INSERT INTO STU_BUS VALUES (81006, 3004, 8103, 'PM', '2026-03-17', NULL, 'From Tuesday');
-- Ended the day before: no line.
INSERT INTO STU_BUS VALUES (81007, 3004, 8101, 'AM', '2025-09-03', '2026-03-15', 'Moved away');
-- Another school's stop (not in the route lookup) and a stop that does
-- not exist: the key text.
INSERT INTO STU_BUS VALUES (81008, 3012, 8104, 'AM', NULL, NULL, NULL);
INSERT INTO STU_BUS VALUES (81009, 3013, 8199, 'PM', NULL, NULL, NULL);
-- No stop: an empty route field.
INSERT INTO STU_BUS VALUES (81010, 3009, NULL, 'PM', '2026-02-02', NULL, 'Walks some days');
-- Another meridiem: in neither file.
INSERT INTO STU_BUS VALUES (81011, 3002, 8101, 'MD', NULL, NULL, 'Midday shuttle');
-- No line: the inactive student and the inactive record of student 1008.
INSERT INTO STU_BUS VALUES (81012, 3005, 8101, 'AM', NULL, NULL, NULL);
INSERT INTO STU_BUS VALUES (81013, 3008, 8101, 'AM', NULL, NULL, NULL);
