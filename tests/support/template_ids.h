#pragma once
// Ids of the built-in templates the tests convert with (their index in the template list).
inline constexpr int TEMPLATE_NORMA = 9;             // "Norma PRO kosztorys 1": the Norma estimate's layout
inline constexpr int TEMPLATE_RODOS = 12;            // "Rodos": Nr | Podstawa | Opis | Jm | Ilość, no Norma column
inline constexpr int TEMPLATE_RODOS_KOSZTORYS = 13;  // "Rodos kosztorys": its sub-group reads Rodos resources
inline constexpr int TEMPLATE_STANDARD = 19;         // "Standard": no column map
