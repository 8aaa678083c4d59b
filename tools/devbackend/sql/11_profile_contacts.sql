-- The shop's contact details and social accounts, edited in the shop profile editor and shown with
-- the profile. Free text as the seller typed it; the row rules of profiles apply unchanged.
alter table public.profiles
  add column if not exists contact_phone text,
  add column if not exists whatsapp      text,
  add column if not exists website       text,
  add column if not exists instagram     text,
  add column if not exists facebook      text,
  add column if not exists tiktok        text,
  add column if not exists youtube       text,
  add column if not exists twitter       text;
