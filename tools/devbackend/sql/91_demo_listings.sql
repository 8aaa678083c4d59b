-- Demo data: businesses, products, services and properties of the demo accounts.

set client_min_messages = warning;

-- Fixed ids keep the demo data easy to point at: <letter>0000000-0000-4000-8000-<n, 12 digits>.
create or replace function pg_temp.demo_id(p_kind text, p_n int) returns text
language sql immutable as $$ select p_kind || '0000000-0000-4000-8000-' || lpad(p_n::text, 12, '0') $$;

create or replace function pg_temp.demo_user(p_n int) returns text
language sql immutable as $$ select '00000000-0000-4000-8000-' || lpad(p_n::text, 12, '0') $$;

-- ---------------------------------------------------------------------
-- Businesses (before the products, so that these get their seller's shop)
-- ---------------------------------------------------------------------
insert into public.businesses (id, owner_id, business_name, description, business_type, category,
                               opening_hours, delivery_areas, logo_url, cover_image_url, website, email,
                               phone, whatsapp, city, country, address, latitude, longitude, instagram,
                               facebook, tiktok, verified_status, created_at)
values
  (pg_temp.demo_id('d', 1), pg_temp.demo_user(2), 'Amani Fashion House',
   'Kitenge dresses, leather bags, watches and sneakers. Tailoring on request.',
   'Clothing Store', 'Fashion & Apparel',
   '{"mon": {"open": "08:00", "close": "19:00"}, "tue": {"open": "08:00", "close": "19:00"},
     "wed": {"open": "08:00", "close": "19:00"}, "thu": {"open": "08:00", "close": "19:00"},
     "fri": {"open": "08:00", "close": "20:00"}, "sat": {"open": "09:00", "close": "17:00"}, "sun": null}',
   'Kampala, Entebbe, Mukono', pg_temp.demo_img('shop-logo'), pg_temp.demo_img('shop-cover'),
   'https://amani.example', 'shop@amani.example', '+256700200300', '+256700200300',
   'Kampala', 'Uganda', 'Plot 14, Kampala Road', 0.3136, 32.5811, 'amanifashion', 'amanifashion', null,
   'verified', now() - interval '150 days'),
  (pg_temp.demo_id('d', 2), pg_temp.demo_user(6), 'Jambo Cafe',
   'Coffee, breakfast and lunch in Kilimani. Catering for offices.',
   'Coffee Shop', 'Food & Dining',
   '{"mon": {"open": "07:00", "close": "18:00"}, "tue": {"open": "07:00", "close": "18:00"},
     "wed": {"open": "07:00", "close": "18:00"}, "thu": {"open": "07:00", "close": "18:00"},
     "fri": {"open": "07:00", "close": "18:00"}, "sat": {"open": "08:00", "close": "14:00"}, "sun": null}',
   'Kilimani, Westlands', pg_temp.demo_img('cafe-logo'), pg_temp.demo_img('cafe-cover'),
   null, 'hello@jambocafe.example', '+254711000222', '+254711000222',
   'Nairobi', 'Kenya', 'Argwings Kodhek Road', -1.2900, 36.7850, 'jambocafe', null, 'jambocafe',
   'unverified', now() - interval '1 hour'),
  (pg_temp.demo_id('d', 3), pg_temp.demo_user(3), 'Otieno Plumbing & Media',
   'Plumbing, photography and websites from one team.', null, null, null, null, null, null,
   null, null, '+254722333444', null, 'Nairobi', 'Kenya', null, -1.2833, 36.8167, null, null, null,
   'unverified', now() - interval '30 days');

insert into public.business_images (business_id, image_url, sort_order) values
  (pg_temp.demo_id('d', 1), pg_temp.demo_img('shop-interior'), 0),
  (pg_temp.demo_id('d', 1), pg_temp.demo_img('dress'), 1),
  (pg_temp.demo_id('d', 2), pg_temp.demo_img('cafe-inside'), 0);

-- ---------------------------------------------------------------------
-- Products
-- ---------------------------------------------------------------------
create temporary table demo_products (
  n int, seller int, category int, title text, description text, price numeric, currency text,
  condition text, location text, status text, sold_price numeric, sponsored boolean, featured boolean,
  views int, trending double precision, stock int, images text[], age interval
);

insert into demo_products values
  (1,  2, 2,  'iPhone 13 Pro 256GB', 'Graphite, battery health 91%, with box and charger.',
       3200000, 'UGX', 'Used', 'Kampala, Uganda', 'approved', null, true, true, 128, 42, 2,
       array['phone', 'tablet'], interval '2 hours'),
  (2,  2, 2,  'Samsung Galaxy Tab S8', '11-inch, 128GB, S Pen included. Sealed.',
       2100000, 'UGX', 'New', 'Kampala, Uganda', 'approved', null, false, true, 64, 25, 3,
       array['tablet'], interval '1 day'),
  (3,  2, 1,  'HP EliteBook 840 G7', 'Core i7, 16GB RAM, 512GB SSD. Six months warranty.',
       2650000, 'UGX', 'Refurbished', 'Kampala, Uganda', 'approved', null, false, false, 51, 18, 4,
       array['laptop'], interval '3 days'),
  (4,  2, 1,  'Sony WH-1000XM4 Headphones', 'Noise cancelling, 30 h battery.',
       950000, 'UGX', 'New', 'Kampala, Uganda', 'approved', null, false, false, 77, 30, 5,
       array['headphones'], interval '5 days'),
  (5,  2, 1,  'LG 55" Smart TV', '4K UHD, webOS, wall mount included.',
       2400000, 'UGX', 'New', 'Kampala, Uganda', 'paused', null, false, false, 12, 3, null,
       array['tv'], interval '9 days'),
  (6,  2, 1,  'Canon EOS 250D Camera', '18-55mm kit lens, 8k shutter count.',
       1800000, 'UGX', 'Used', 'Entebbe, Uganda', 'approved', null, false, false, 33, 11, 1,
       array['camera'], interval '12 days'),
  (7,  2, 4,  'Casio Edifice Watch', 'Stainless steel, water resistant 100 m.',
       350000, 'UGX', 'New', 'Kampala, Uganda', 'approved', null, false, false, 20, 8, 6,
       array['watch'], interval '15 days'),
  (8,  2, 4,  'Kitenge Maxi Dress', 'Hand-made, sizes S to XL.',
       120000, 'UGX', 'New', 'Kampala, Uganda', 'approved', null, false, false, 45, 16, 10,
       array['dress'], interval '20 days'),
  (9,  2, 4,  'Nike Air Max Sneakers', 'Size 42, worn twice.',
       280000, 'UGX', 'Used', 'Kampala, Uganda', 'sold', 260000, false, false, 90, 5, 0,
       array['sneakers'], interval '25 days'),
  (10, 2, 4,  'Leather Handbag', 'Genuine leather, brown.',
       180000, 'UGX', 'New', 'Kampala, Uganda', 'sold', 170000, false, false, 60, 4, 0,
       array['handbag'], interval '30 days'),
  (11, 6, 10, 'Maize Flour 10kg', 'Fresh from the mill, sifted.',
       1200, 'KES', 'New', 'Nairobi, Kenya', 'approved', null, false, false, 14, 6, 40,
       array['maize'], interval '4 hours'),
  (12, 6, 5,  'Philips Blender 2L', 'Two speeds, glass jar.',
       6500, 'KES', 'New', 'Nairobi, Kenya', 'approved', null, false, false, 22, 9, 3,
       array['blender'], interval '2 days'),
  (13, 6, 5,  '3-Seater Sofa', 'Grey fabric, very good condition. Pick-up in Kilimani.',
       45000, 'KES', 'Used', 'Nairobi, Kenya', 'approved', null, false, false, 17, 7, 1,
       array['sofa'], interval '6 days'),
  (14, 5, 8,  'Mountain Bicycle', '21 gears, 26-inch wheels, new brakes.',
       650000, 'UGX', 'Used', 'Kampala, Uganda', 'approved', null, false, false, 9, 4, null,
       array['bicycle'], interval '1 day'),
  (15, 5, 8,  'Adidas Football', 'Size 5, match ball.',
       85000, 'UGX', 'New', 'Kampala, Uganda', 'approved', null, false, false, 5, 2, 3,
       array['football'], interval '8 hours'),
  (16, 4, 3,  'Toyota Land Cruiser 2018', 'V8, 62,000 km, full service history.',
       48000, 'USD', 'Used', 'Dubai, UAE', 'approved', null, true, false, 150, 35, 1,
       array['car'], interval '4 days'),
  (17, 4, 1,  'Apple Watch Series 8', '45mm, GPS, midnight aluminium.',
       300, 'USD', 'Used', 'Dubai, UAE', 'approved', null, false, false, 28, 10, 1,
       array['watch'], interval '7 days');

insert into public.products (id, seller_id, category_id, title, description, price, currency, condition,
                             location, status, sold_price, is_sponsored, is_featured, view_count,
                             trending_score, ranking_score, stock_quantity, created_at, updated_at)
select pg_temp.demo_id('a', n), pg_temp.demo_user(seller), category, title, description, price, currency,
       condition, location, status, sold_price, sponsored, featured, views, trending, trending / 2, stock,
       now() - age, now() - age
  from demo_products;

insert into public.product_images (product_id, image_url, sort_order)
select pg_temp.demo_id('a', p.n), pg_temp.demo_img(i.name), i.ord - 1
  from demo_products p, unnest(p.images) with ordinality as i(name, ord);

insert into public.product_specs (product_id, name, value, sort_order) values
  (pg_temp.demo_id('a', 1),  'Storage',  '256 GB',       30),
  (pg_temp.demo_id('a', 1),  'Colour',   'Graphite',     20),
  (pg_temp.demo_id('a', 1),  'Battery',  '91%',          10),
  (pg_temp.demo_id('a', 3),  'Processor', 'Intel Core i7', 30),
  (pg_temp.demo_id('a', 3),  'Memory',   '16 GB',        20),
  (pg_temp.demo_id('a', 3),  'Disk',     '512 GB SSD',   null),
  (pg_temp.demo_id('a', 16), 'Mileage',  '62,000 km',    20),
  (pg_temp.demo_id('a', 16), 'Engine',   '4.6 L V8',     10);

-- ---------------------------------------------------------------------
-- Services with their packages
-- ---------------------------------------------------------------------
insert into public.services (id, provider_id, category_id, title, description, starting_price, currency,
                             service_area, experience_years, status, is_sponsored, created_at)
values
  (pg_temp.demo_id('b', 1), pg_temp.demo_user(3), 11, 'Emergency Plumbing Repairs',
   'Leaks, blocked drains, water heaters. Same-day visits in Nairobi.', 1500, 'KES', 'Nairobi', 10,
   'approved', true, now() - interval '6 hours'),
  (pg_temp.demo_id('b', 2), pg_temp.demo_user(3), 11, 'Event & Portrait Photography',
   'Weddings, graduations and portraits. Edited photos within a week.', 8000, 'KES',
   'Nairobi and Mombasa', 6, 'approved', false, now() - interval '2 days'),
  (pg_temp.demo_id('b', 3), pg_temp.demo_user(3), 11, 'Business Website Design',
   'A fast website for your shop, with WhatsApp ordering.', 250, 'USD', 'Remote', 5,
   'approved', false, now() - interval '10 days'),
  (pg_temp.demo_id('b', 4), pg_temp.demo_user(6), 11, 'Home & Office Cleaning',
   'Deep cleaning, carpets and windows. Our own equipment.', 2500, 'KES', 'Nairobi', 3,
   'approved', false, now() - interval '1 day'),
  (pg_temp.demo_id('b', 5), pg_temp.demo_user(5), 11, 'Maths & Physics Tutoring',
   'O- and A-level lessons at home or online.', 30000, 'UGX', 'Kampala', 2,
   'approved', false, now() - interval '12 hours'),
  (pg_temp.demo_id('b', 6), pg_temp.demo_user(2), 11, 'Phone Screen Repair',
   'Screens and batteries for iPhone and Samsung while you wait.', 80000, 'UGX', 'Kampala', 4,
   'approved', false, now() - interval '20 days');

insert into public.service_images (service_id, image_url, sort_order) values
  (pg_temp.demo_id('b', 1), pg_temp.demo_img('plumbing'), 0),
  (pg_temp.demo_id('b', 2), pg_temp.demo_img('photography'), 0),
  (pg_temp.demo_id('b', 2), pg_temp.demo_img('camera'), 1),
  (pg_temp.demo_id('b', 3), pg_temp.demo_img('webdesign'), 0),
  (pg_temp.demo_id('b', 4), pg_temp.demo_img('cleaning'), 0),
  (pg_temp.demo_id('b', 5), pg_temp.demo_img('tutoring'), 0),
  (pg_temp.demo_id('b', 6), pg_temp.demo_img('phone'), 0);

insert into public.service_packages (service_id, package_name, price, delivery_time, description, sort_order) values
  (pg_temp.demo_id('b', 1), 'Call-out',         1500,  'Same day', 'Diagnosis and small repairs up to one hour.', 0),
  (pg_temp.demo_id('b', 1), 'Standard repair',  4000,  '1 day',    'Parts up to KES 1,000 included.', 1),
  (pg_temp.demo_id('b', 1), 'Bathroom refit',   15000, '3 days',   'New taps, pipes and fittings.', 2),
  (pg_temp.demo_id('b', 2), 'Portrait session', 8000,  '5 days',   'One hour, 20 edited photos.', 0),
  (pg_temp.demo_id('b', 2), 'Full event',       35000, '7 days',   'Up to 8 hours, 300 edited photos.', 1),
  (pg_temp.demo_id('b', 3), 'Starter site',     250,   '1 week',   'Three pages and a contact form.', 0),
  (pg_temp.demo_id('b', 3), 'Shop site',        600,   '3 weeks',  'Catalogue with WhatsApp ordering.', 1),
  (pg_temp.demo_id('b', 4), 'Apartment',        2500,  'Same day', 'Up to two bedrooms.', 0),
  (pg_temp.demo_id('b', 4), 'Office',           7000,  '1 day',    'Up to 20 desks.', 1),
  (pg_temp.demo_id('b', 5), 'Single lesson',    30000, null,       'Ninety minutes.', 0),
  (pg_temp.demo_id('b', 6), 'Screen',           80000, '2 hours',  null, 0);

-- ---------------------------------------------------------------------
-- Properties
-- ---------------------------------------------------------------------
insert into public.properties (id, broker_id, property_type, title, description, price, currency, country,
                               city, address, bedrooms, bathrooms, parking_spaces, square_feet,
                               latitude, longitude, status, is_sponsored, created_at)
values
  (pg_temp.demo_id('c', 1), pg_temp.demo_user(4), 'villa', '5-Bedroom Villa with Pool, Palm Jumeirah',
   'Beachfront villa with private pool and garden.', 4500000, 'USD', 'UAE', 'Dubai', 'Frond K, Palm Jumeirah',
   5, 6, 3, 7200, 25.1124, 55.1390, 'approved', true, now() - interval '3 hours'),
  (pg_temp.demo_id('c', 2), pg_temp.demo_user(4), 'apartment', '2-Bedroom Apartment, Dubai Marina',
   'Marina view, gym and pool in the building.', 1650000, 'AED', 'UAE', 'Dubai', 'Marina Walk',
   2, 2, 1, 1250, 25.0805, 55.1403, 'approved', false, now() - interval '2 days'),
  (pg_temp.demo_id('c', 3), pg_temp.demo_user(4), 'office', 'Office Space, Business Bay',
   'Fitted office for 25 people, canal view.', 1200000, 'AED', 'UAE', 'Dubai', 'Bay Square',
   null, 2, 4, 2100, 25.1850, 55.2650, 'approved', false, now() - interval '6 days'),
  (pg_temp.demo_id('c', 4), pg_temp.demo_user(4), 'house', '4-Bedroom House in Kololo',
   'Quiet street, servants quarters, large garden.', 950000000, 'UGX', 'Uganda', 'Kampala', null,
   4, 3, 2, 3400, 0.3300, 32.5950, 'approved', false, now() - interval '9 days'),
  (pg_temp.demo_id('c', 5), pg_temp.demo_user(2), 'land', 'Half-acre plot in Entebbe',
   'Titled land near the lake, ready to build.', 180000000, 'UGX', 'Uganda', 'Entebbe', null,
   null, null, null, 21780, 0.0600, 32.4600, 'approved', false, now() - interval '14 days'),
  (pg_temp.demo_id('c', 6), pg_temp.demo_user(4), 'apartment', 'Studio Apartment, Kilimani',
   'Furnished studio, walking distance to Yaya Centre.', 9500000, 'KES', 'Kenya', 'Nairobi', null,
   1, 1, 1, 450, -1.2920, 36.7870, 'approved', false, now() - interval '1 day');

insert into public.property_images (property_id, image_url, sort_order) values
  (pg_temp.demo_id('c', 1), pg_temp.demo_img('villa'), 0),
  (pg_temp.demo_id('c', 1), pg_temp.demo_img('house'), 1),
  (pg_temp.demo_id('c', 2), pg_temp.demo_img('apartment'), 0),
  (pg_temp.demo_id('c', 3), pg_temp.demo_img('office'), 0),
  (pg_temp.demo_id('c', 4), pg_temp.demo_img('house'), 0),
  (pg_temp.demo_id('c', 5), pg_temp.demo_img('land'), 0),
  (pg_temp.demo_id('c', 6), pg_temp.demo_img('apartment'), 0);
drop table demo_products;
